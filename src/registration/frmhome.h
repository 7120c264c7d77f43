#pragma once

#include <QWidget>
#include <memory>

#include "store/records.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Ui {
class frmhome;
}

namespace huji::registration {

// The household registration form: the new household's number, category, head, address and
// origin. It writes nothing itself; "下一步" hands over to the person form for the head.
class frmhome : public QWidget {
    Q_OBJECT

  public:
    explicit frmhome(QWidget* parent = nullptr);
    ~frmhome() override;

    // The form that is loaded now, shown or hidden; null when none is.
    static frmhome* loaded();
    // Closes the loaded form, if any, and shows a freshly loaded one.
    static frmhome* loadAfresh();
    static void closeLoaded();
    // Closes this form and the person form, whichever are loaded, for the idle main window.
    static void leaveRegistration();
    // Another serial for the household number, when another workstation took this one meanwhile;
    // everything typed stays.
    void drawNewSerial();

    // The main window keeps the move-out part of this form switched off and empty.
    void disableMoveOut();
    // The household row as the form holds it: the head's name, address and origin as typed.
    store::HouseholdRecord enteredHousehold() const;
    QString trimmedHeadName() const;

  private Q_SLOTS:
    void chooseMoveIn();
    void chooseNoMoveIn();
    void goToPersonForm();
    void startAfresh();
    void cancelRegistration();

  private:
    void setMoveInEnabled(bool enabled);
    bool refusesEntries();
    // True when the number is free; false when it is taken or the register could not be asked.
    bool numberIsFree();
    QString candidateNumber() const;

    // The design's controls, by what they hold.
    QLineEdit* prefixBox() const;
    QLabel* serialLabel() const;
    QLabel* registrationDateLabel() const;
    QComboBox* categoryCombo() const;
    QLineEdit* headNameBox() const;
    QLineEdit* addressBox() const;
    QRadioButton* moveInOption() const;
    QRadioButton* noMoveInOption() const;
    QGroupBox* moveInFrame() const;
    QLabel* moveInDateCaption() const;
    QLabel* moveInDateLabel() const;
    QLabel* moveInFromCaption() const;
    QLineEdit* moveInFromBox() const;
    QLabel* moveInFromMark() const;
    QGroupBox* moveOutFrame() const;
    QLabel* moveOutDateCaption() const;
    QLabel* moveOutDateLabel() const;
    QLabel* moveOutToCaption() const;
    QLineEdit* moveOutToBox() const;
    QLabel* moveOutToMark() const;
    QPushButton* moveOutButton() const;
    QPushButton* cancelButton() const;
    QPushButton* resetButton() const;
    QPushButton* nextButton() const;

    std::unique_ptr<Ui::frmhome> ui_;
};

}  // namespace huji::registration
