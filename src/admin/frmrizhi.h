#pragma once

#include <QWidget>
#include <optional>

#include "store/oplog.h"
#include "store/oplogmodel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

namespace huji::admin {

// The operator log for "admin": filtered by dates, user, kind and record, newest first, and
// exported as shown to a CSV file. The row the grid's cursor is on is shown whole below it.
class frmrizhi : public QWidget {
    Q_OBJECT

  public:
    explicit frmrizhi(QWidget* parent = nullptr);
    ~frmrizhi() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void searchClicked();
    void exportClicked();
    void closeClicked();
    // The filter the boxes give; empty, with the operator told, when a date cannot be read.
    std::optional<store::oplog::Filter> typedFilter();
    std::optional<std::optional<QDate>> typedDate(QLineEdit* box);
    void showCount();
    // Columns as wide as the rows read so far need; only the free-text ones are held to a share
    // of the grid, their whole text being in the pane below.
    void fitColumns(bool afresh);
    void showCurrentRow();

    QLineEdit* from_;
    QLineEdit* to_;
    QLineEdit* user_;
    QComboBox* kind_;
    QLineEdit* record_;
    QTableView* grid_;
    QLabel* count_;
    QPlainTextEdit* pane_;
    store::OperatorLogModel model_;
};

}  // namespace huji::admin
