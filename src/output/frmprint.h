#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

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

    // The design's controls, by what they hold.
    QLabel* headingLabel() const;
    QLineEdit* prefixBox() const;
    QLineEdit* serialBox() const;
    QLineEdit* idNumberBox() const;
    QPushButton* householdSheetButton() const;
    QPushButton* personSheetButton() const;
    QPushButton* closeButton() const;

    std::unique_ptr<Ui::frmprint> ui_;
};

}  // namespace huji::output
