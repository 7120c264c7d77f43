#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "output/characteradvances.h"
#include "shell/screens.h"
#include "store/dataenvironment.h"

namespace Ui {
class listscreen;
}

class QComboBox;
class QHideEvent;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QShowEvent;
class QTableView;

namespace huji::output {

// A table of the register in a read-only grid that answers questions: a find box narrows its rows, a click
// on a heading orders them, the status bar counts them, and "导出" writes what is shown to a file. The four
// list screens differ only in their name, caption and the command of the data environment they show, and
// in the record a row opens, if any.
class ListScreen : public QWidget {
    Q_OBJECT

  public:
    using Command = std::function<std::unique_ptr<store::RegisterTableModel>()>;
    // The record screen a row opens (Enter or a double click), by the column that names the record; the
    // list comes back under its status text once the record's screen is gone.
    struct RowRecord {
        RecordKind kind;
        QString keyColumn;
        QString statusText;
    };
    ~ListScreen() override;

  protected:
    ListScreen(const QString& name, const QString& caption, const Command& command,
               std::optional<RowRecord> rowRecord = std::nullopt);
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private Q_SLOTS:
    void leave();
    void reportReadFailure(const QString& message);
    void find(const QString& text);
    void orderBy(int column, Qt::SortOrder order);
    void openRow(const QModelIndex& index);
    void showMovedOut(int choice);
    // The record opened from a row is gone: the list is shown again as it was left.
    void comeBack();
    void exportShown();
    // A list opened on its first page is counted once its first rows are painted.
    void countRows();

  private:
    // Where the operator was when a row opened its record: the row (by its record's key as well), the
    // column, and the rows and columns in sight.
    struct Place {
        QString key;
        int row = 0;
        int column = 0;
        int topRow = 0;
        int horizontalScroll = 0;
    };
    void bind(const Command& command);
    // Every row of the list joins the grid; false when they cannot be read (the operator is told).
    bool showAllRows();
    void setView(const store::ListView& view);
    QString keyAt(int row) const;
    Place placeNow(const QString& key) const;
    void returnTo(const Place& place);
    // The row the record is in now: where it was or near it (its order may have moved it), else the same row.
    int rowOf(const Place& place) const;
    // The view changed: count it and fit the columns to the rows now in sight.
    void viewChanged();
    void showCount();
    void fitColumns();

    // The design's controls, by what they hold.
    QTableView* rowsGrid() const;
    QLineEdit* findBox() const;
    QComboBox* shownCombo() const;
    QLabel* shownCaption() const;
    QPushButton* closeButton() const;
    QPushButton* exportButton() const;

    std::unique_ptr<Ui::listscreen> ui_;
    std::unique_ptr<store::RegisterTableModel> model_;
    std::optional<RowRecord> rowRecord_;
    bool readFailureShown_ = false;
    QString name_;
    std::optional<Place> away_;
    // The grid font's advances, kept from one fitting to the next.
    std::optional<CharacterAdvances> gridAdvances_;
};

class frmhlist : public ListScreen {
    Q_OBJECT
  public:
    frmhlist();
};

class frmplist : public ListScreen {
    Q_OBJECT
  public:
    frmplist();
};

class frmyqh : public ListScreen {
    Q_OBJECT
  public:
    frmyqh();
};

class frmyqr : public ListScreen {
    Q_OBJECT
  public:
    frmyqr();
};

}  // namespace huji::output
