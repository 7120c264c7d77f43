#pragma once

#include <QWidget>
#include <memory>

#include "store/operations.h"
#include "store/records.h"

class QLineEdit;

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace Ui {
class frmpeople;
}

namespace huji::registration {

// The person registration form. Its load sets it up for the mode that PersonFormMode asks for:
// the head of a new household, further members of that household, a person added to an existing
// household, or a person moved into one.
class frmpeople : public QWidget {
    Q_OBJECT

  public:
    explicit frmpeople(QWidget* parent = nullptr);
    ~frmpeople() override;

    // The form that is loaded now, shown or hidden; null when none is.
    static frmpeople* loaded();
    // Closes the loaded form, if any, and shows a freshly loaded one.
    static frmpeople* loadAfresh();
    static void closeLoaded();

    // The new household handed over by the household form (NewHouseholdPrefix and NewHouseholdSerial),
    // with its head's name.
    void showNewHousehold(const QString& headName);

  private Q_SLOTS:
    void rebuildDayList();
    void fillBirthDateFromNumber();
    void goBack();
    void leave();
    void resetHead();
    void resetAddAfterCreate();
    void resetAddToExisting();
    void resetMoveIn();
    void createHousehold();
    void addPerson();
    void moveInPerson();

  private:
    enum class Mode { Head, AddAfterCreate, AddToExisting, MoveIn };

    static void EnterAddAfterCreateMode();
    void setUpHeadEntries();
    void setUpAddToExisting();
    void setUpMoveIn();
    void setUpAddAfterCreate();
    void enterMemberMode(Mode mode, const QString& caption, const QString& prefix, const QString& serial,
                         QWidget* reset);
    void showOnlyReset(QWidget* reset);
    void setMoveInPartEnabled(bool enabled);

    // The checks of the form's mode, in their order; true when every entry passes.
    bool ValidatePersonFields();
    // A refused entry: the warning, the focus put in the box when one is named; false for the check.
    bool refuse(const QString& message, QLineEdit* focus = nullptr);
    // As refuse, the box emptied as well.
    bool refuseAndEmpty(const QString& message, QLineEdit* box);
    // The checks, then the hints the clerk may overrule; true when the person is to be written.
    bool readyToSave();
    bool birthDateMissing() const;
    bool birthDateUntouched() const;
    QString householdNumber() const;
    QString BirthDateText() const;
    store::PersonRecord enteredPerson() const;
    bool InsertPerson();
    bool refusesTakenKey(store::operations::Refusal taken);
    // Leaves the form after a refusal that no change of its entries can mend.
    void leaveRefused(const QString& message);
    // The move-in date label counts as given only with an origin.
    void markMoveInDate();
    void offerNextMember(const QString& notice);
    void finishWithExistingHousehold(const QString& notice);

    // The design's controls, by what they hold.
    QLabel* householdPrefixLabel() const;
    QLabel* householdSerialLabel() const;
    QLineEdit* nameBox() const;
    QLabel* nameMark() const;
    QLineEdit* relationBox() const;
    QLabel* relationMark() const;
    QLineEdit* idNumberBox() const;
    QRadioButton* maleOption() const;
    QRadioButton* femaleOption() const;
    QLineEdit* ethnicGroupBox() const;
    QLineEdit* nativePlaceBox() const;
    QComboBox* birthYearCombo() const;
    QComboBox* birthMonthCombo() const;
    QComboBox* birthDayCombo() const;
    QLineEdit* birthPlaceBox() const;
    QComboBox* educationCombo() const;
    QRadioButton* unmarriedOption() const;
    QRadioButton* marriedOption() const;
    QLineEdit* occupationBox() const;
    QLineEdit* employerBox() const;
    QGroupBox* moveInFrame() const;
    QLabel* moveInDateCaption() const;
    QLabel* moveInDateLabel() const;
    QLabel* moveInFromCaption() const;
    QLineEdit* moveInFromBox() const;
    QLabel* moveInFromMark() const;
    QPushButton* moveOutButton() const;
    QGroupBox* moveOutFrame() const;
    QLabel* moveOutDateCaption() const;
    QLabel* moveOutDateLabel() const;
    QLabel* moveOutToCaption() const;
    QLineEdit* moveOutToBox() const;
    QLabel* moveOutToMark() const;
    QPushButton* backButton() const;
    QPushButton* leaveButton() const;
    QPushButton* headResetButton() const;
    QPushButton* addAfterCreateResetButton() const;
    QPushButton* addToExistingResetButton() const;
    QPushButton* moveInResetButton() const;
    QPushButton* createHouseholdButton() const;
    QPushButton* addPersonButton() const;
    QPushButton* moveInPersonButton() const;

    std::unique_ptr<Ui::frmpeople> ui_;
    Mode mode_ = Mode::Head;
};

}  // namespace huji::registration
