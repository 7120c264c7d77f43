#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "import/importsource.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace Ui {
class frmdaoru;
}

namespace huji::import {

// Brings households and persons in from an Access file or a CSV file: the file, what it holds, the
// columns matched, a preview as stored, every problem before anything is written, then the import
// in one transaction after a copy of the register.
class frmdaoru : public QWidget {
    Q_OBJECT

  public:
    explicit frmdaoru(QWidget* parent = nullptr);
    ~frmdaoru() override;

  private Q_SLOTS:
    void chooseFile();
    void chooseKind();
    void chooseTable();
    void chooseEncoding();
    void changeMatch();
    void checkRows();
    void exportProblems();
    void importRows();
    void cancelImport();
    void leave();

  private:
    bool readFile(const QString& path, std::optional<TextEncoding> encoding);
    void bindTables();
    void showMatch();
    void showPreview();
    void forgetPlan();
    bool makePlan();
    void showPlan();
    bool confirmImport();
    void setWorking(bool working);
    // The binding the match grid shows; null when none.
    Binding* shownBinding();

    // The design's controls, by what they hold.
    QLineEdit* fileBox() const;
    QComboBox* kindCombo() const;
    QComboBox* tableCombo() const;
    QComboBox* encodingCombo() const;
    QTableWidget* matchGrid() const;
    QTableWidget* previewGrid() const;
    QTableWidget* problemsGrid() const;
    QLabel* summaryLabel() const;
    QProgressBar* progressBar() const;
    QPushButton* chooseFileButton() const;
    QPushButton* checkButton() const;
    QPushButton* exportProblemsButton() const;
    QPushButton* importButton() const;
    QPushButton* cancelButton() const;
    QPushButton* leaveButton() const;

    std::unique_ptr<Ui::frmdaoru> ui_;
    std::optional<Source> source_;
    QList<Binding> bindings_;
    std::optional<Plan> plan_;
    bool showing_ = false;
    bool cancelRequested_ = false;
};

}  // namespace huji::import
