#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "output/printsheet.h"

class QLabel;
class QPushButton;

namespace Ui {
class sheetprintdialog;
}

namespace huji::output {

// The small dialog beside a shown sheet: "打印" prints the sheet as drawn, as often as asked;
// "取消" closes the sheet and gives the main window back. frmpt and frmpt2 differ only in name and caption.
class SheetPrintDialog : public QWidget {
    Q_OBJECT

  public:
    ~SheetPrintDialog() override;

    // Shows the sheet and this dialog; the sheet and the whole main window wait until "取消".
    void open();
    // Where on the screen the sheet's frames and captions are.
    QRect sheetFields() const;

  protected:
    SheetPrintDialog(const QString& name, const QString& caption, PrintSheet* sheet);
    // Only "取消" gives the main window back; closed any other way, the sheet and the main window
    // would stay disabled with nothing left to enable them.
    void closeEvent(QCloseEvent* event) override;

  private Q_SLOTS:
    void printSheet();
    void cancel();

  private:
    void saveAsPdf();
    // Beside the sheet's fields where the screen has room on their right, else below them, so
    // that the operator sees what is printed.
    void placeBesideSheet();

    // The design's controls, by what they hold.
    QLabel* pictureLabel() const;
    QPushButton* printButton() const;
    QPushButton* cancelButton() const;

    std::unique_ptr<Ui::sheetprintdialog> ui_;
    QPointer<PrintSheet> sheet_;
};

class frmpt : public SheetPrintDialog {
    Q_OBJECT
  public:
    explicit frmpt(PrintSheet* sheet);
};

class frmpt2 : public SheetPrintDialog {
    Q_OBJECT
  public:
    explicit frmpt2(PrintSheet* sheet);
};

}  // namespace huji::output
