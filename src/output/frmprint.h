#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class frmprint;
}

namespace huji::output {

class SheetPrintDialog;

// Asks for a household number or an identity card number and opens the sheet to print for it.
class frmprint : public QWidget {
    Q_OBJECT

  public:
    frmprint();
    ~frmprint() override;

  private Q_SLOTS:
    void openHouseholdSheet();
    void openPersonSheet();
    void leave();

  private:
    void openSheet(SheetPrintDialog* dialog);

    std::unique_ptr<Ui::frmprint> ui_;
};

}  // namespace huji::output
