/*
 * Runs one person form through four modes and saves the person entered in it. The constructor
 * prepares the form for a household head, then turns it into an add or move-in form if the
 * session's PersonFormMode asks for that; the mode for further members of a new household is
 * applied after the load, by EnterAddAfterCreateMode. A save button goes through readyToSave, one
 * write on the register and refusesTakenKey; success either loads a fresh form for the next member
 * or leaves the household. Household numbers travel in the session, so they must be there before
 * the form is set up.
 */
#include "registration/frmpeople.h"

#include "registration/frmhome.h"
#include "registration/loadedscreen.h"
#include "shell/characterlimit.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "store/operations.h"
#include "ui_frmpeople.h"

namespace huji::registration {

namespace {
const QString kAddCaption = QStringLiteral("人口登记表（添加人口）");

// Holds the one loaded form that the static methods and the leaving steps share; as a local static
// it is built on first use.
LoadedScreen<frmpeople>& loadedForm() {
    static LoadedScreen<frmpeople> form;
    return form;
}
}  // namespace

frmpeople::frmpeople(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmpeople>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    // Comes first in every mode: it fills the year list and clears the choices, and the member
    // modes below undo only the fixed name and relation.
    setUpHeadEntries();
    // Nothing in this class switches the move-out part on again, whatever the mode.
    for (QWidget* part : {static_cast<QWidget*>(moveOutButton()), static_cast<QWidget*>(moveOutFrame()),
                          static_cast<QWidget*>(moveOutDateCaption()), static_cast<QWidget*>(moveOutDateLabel()),
                          static_cast<QWidget*>(moveOutToCaption()), static_cast<QWidget*>(moveOutToBox())}) {
        part->setEnabled(false);
    }
    showOnlyReset(headResetButton());
    addPersonButton()->setEnabled(false);
    moveInPersonButton()->hide();
    moveInPersonButton()->setEnabled(false);
    // The head's name is read-only, so typing starts at the identity number; enterMemberMode moves
    // the focus to the name.
    setFocusProxy(idNumberBox());

    // The signals activated and textEdited fire for the clerk's own actions and not for changes
    // made in code, so filling the lists or emptying the number box does not call these slots
    // again.
    connect(birthYearCombo(), &QComboBox::activated, this, &frmpeople::rebuildDayList);
    connect(birthMonthCombo(), &QComboBox::activated, this, &frmpeople::rebuildDayList);
    connect(idNumberBox(), &QLineEdit::textEdited, this, &frmpeople::fillBirthDateFromNumber);
    connect(backButton(), &QPushButton::clicked, this, &frmpeople::goBack);
    connect(leaveButton(), &QPushButton::clicked, this, &frmpeople::leave);
    connect(headResetButton(), &QPushButton::clicked, this, &frmpeople::resetHead);
    connect(addAfterCreateResetButton(), &QPushButton::clicked, this, &frmpeople::resetAddAfterCreate);
    connect(addToExistingResetButton(), &QPushButton::clicked, this, &frmpeople::resetAddToExisting);
    connect(moveInResetButton(), &QPushButton::clicked, this, &frmpeople::resetMoveIn);
    connect(createHouseholdButton(), &QPushButton::clicked, this, &frmpeople::createHousehold);
    connect(addPersonButton(), &QPushButton::clicked, this, &frmpeople::addPerson);
    connect(moveInPersonButton(), &QPushButton::clicked, this, &frmpeople::moveInPerson);

    // The request is used up here: AddToExisting becomes AddingToExisting and MoveIn becomes Head,
    // so a later load does not repeat the setup unless a reset slot asks again. Other values leave
    // the head's form.
    if (session().PersonFormMode == PersonFormRequest::AddToExisting) {
        setUpAddToExisting();
        session().PersonFormMode = PersonFormRequest::AddingToExisting;
    } else if (session().PersonFormMode == PersonFormRequest::MoveIn) {
        setUpMoveIn();
        session().PersonFormMode = PersonFormRequest::Head;
    }
    moveInDateLabel()->setText(DateText());
}

frmpeople::~frmpeople() = default;

frmpeople* frmpeople::loaded() {
    return loadedForm().get();
}

frmpeople* frmpeople::loadAfresh() {
    return loadedForm().loadAfresh();
}

void frmpeople::closeLoaded() {
    loadedForm().close();
}

// Has to follow the load, as the constructor sets neither the number nor the name for a head.
void frmpeople::showNewHousehold(const QString& headName) {
    householdPrefixLabel()->setText(session().NewHouseholdPrefix);
    householdSerialLabel()->setText(session().NewHouseholdSerial);
    nameBox()->setText(headName);
}

// Modes

void frmpeople::showOnlyReset(QWidget* reset) {
    for (QWidget* button :
         {headResetButton(), addAfterCreateResetButton(), addToExistingResetButton(), moveInResetButton()}) {
        button->setVisible(button == reset);
        button->setEnabled(button == reset);
    }
}

// Every mode but the head's: the member's name and relation are typed, the household's number shown.
void frmpeople::enterMemberMode(Mode mode, const QString& caption, const QString& prefix, const QString& serial,
                                QWidget* reset) {
    mode_ = mode;
    setWindowTitle(caption);
    householdPrefixLabel()->setText(prefix);
    householdSerialLabel()->setText(serial);
    nameBox()->setReadOnly(false);
    relationBox()->setReadOnly(false);
    nameBox()->clear();
    // setUpHeadEntries has put the head's relation in this box, and the checks refuse that
    // relation for a member.
    relationBox()->clear();
    nameMark()->show();
    relationMark()->show();
    createHouseholdButton()->setEnabled(false);
    backButton()->setEnabled(false);
    setFocusProxy(nameBox());
    showOnlyReset(reset);
}

void frmpeople::setMoveInPartEnabled(bool enabled) {
    for (QWidget* part : {static_cast<QWidget*>(moveInFrame()), static_cast<QWidget*>(moveInDateCaption()),
                          static_cast<QWidget*>(moveInDateLabel()), static_cast<QWidget*>(moveInFromCaption()),
                          static_cast<QWidget*>(moveInFromBox())}) {
        part->setEnabled(enabled);
    }
}

void frmpeople::setUpAddToExisting() {
    enterMemberMode(Mode::AddToExisting, kAddCaption, session().TargetHouseholdPrefix, session().TargetHouseholdSerial,
                    addToExistingResetButton());
    addPersonButton()->setEnabled(true);
    setMoveInPartEnabled(false);
}

void frmpeople::setUpMoveIn() {
    enterMemberMode(Mode::MoveIn, QStringLiteral("人口登记表（迁入人口）"), session().TargetHouseholdPrefix,
                    session().TargetHouseholdSerial, moveInResetButton());
    moveInFromMark()->show();
    moveInFrame()->setTitle(QStringLiteral("迁入信息"));
    addPersonButton()->setEnabled(false);
    addPersonButton()->hide();
    moveInPersonButton()->setEnabled(true);
    moveInPersonButton()->show();
}

void frmpeople::setUpAddAfterCreate() {
    enterMemberMode(Mode::AddAfterCreate, kAddCaption, session().NewHouseholdPrefix, session().NewHouseholdSerial,
                    addAfterCreateResetButton());
    addPersonButton()->setEnabled(true);
}

// Static because loading afresh closes the form whose slot called it: a caller must not touch its
// own members afterwards. The constructor does not know this mode, so it is applied to the new
// form after the load.
void frmpeople::EnterAddAfterCreateMode() {
    frmpeople* fresh = loadAfresh();
    fresh->setUpAddAfterCreate();
    // The next member starts with the name, as on the other screens that take a name.
    fresh->setFocus();
}

// False covers both a write that could not be run and one that was refused. After a refusal the
// form may already have been left, so the caller returns at once.
bool frmpeople::InsertPerson() {
    store::operations::Refusal taken = store::operations::Refusal::None;
    if (!runOnRegister(this, [&](store::Connection& db) {
            // The moved-out flag belongs to the household last picked for adding or moving in; it
            // says nothing about one just created, so AddAfterCreate passes false.
            taken = store::operations::addPerson(db, currentActor(), enteredPerson(), mode_ == Mode::MoveIn,
                                                 mode_ != Mode::AddAfterCreate && session().TargetHouseholdMovedOut);
        })) {
        return false;
    }
    return !refusesTakenKey(taken);
}

// Saving buttons

void frmpeople::createHousehold() {
    const frmhome* household = frmhome::loaded();
    // The household's own entries are read from the household form, so without that form there is
    // nothing to create.
    if (household == nullptr || !readyToSave()) {
        return;
    }
    markMoveInDate();
    // The household and its head are written together or not at all.
    store::operations::Refusal taken = store::operations::Refusal::None;
    if (!runOnRegister(this,
                       [&](store::Connection& db) {
                           taken = store::operations::createHousehold(db, currentActor(), household->enteredHousehold(),
                                                                      enteredPerson());
                       }) ||
        refusesTakenKey(taken)) {
        return;
    }
    offerNextMember(QStringLiteral("您已经成功创建了一个新户籍"));
}

void frmpeople::addPerson() {
    if (!readyToSave()) {
        return;
    }
    markMoveInDate();
    if (!InsertPerson()) {
        return;
    }
    // Setting Head ends the AddingToExisting state that the constructor left; moveInPerson needs
    // no such step, its request having gone back to Head at load.
    if (mode_ == Mode::AddToExisting) {
        finishWithExistingHousehold(QStringLiteral("您已经成功添加了一个新人口"));
        session().PersonFormMode = PersonFormRequest::Head;
        return;
    }
    offerNextMember(QStringLiteral("您已经成功添加了一个新人口"));
}

void frmpeople::moveInPerson() {
    if (!readyToSave() || !InsertPerson()) {
        return;
    }
    finishWithExistingHousehold(QStringLiteral("您已经成功迁入了一个新人口"));
}

// The new household stays on the screen for its next member.
void frmpeople::offerNextMember(const QString& notice) {
    ShowMessage(this, notice + QStringLiteral("\n您可以继续在此户籍中添加人口\n也可以点击退出按钮完成创建"),
                kNoticeTitle);
    EnterAddAfterCreateMode();
}

// One person per visit to an existing household; the status text of the visit stays.
void frmpeople::finishWithExistingHousehold(const QString& notice) {
    ShowMessage(this, notice, kNoticeTitle);
    leaveAfterChange(loadedForm().release());
}

void frmpeople::leaveRefused(const QString& message) {
    ShowMessage(this, message, kWarningTitle);
    // The household just created is gone with its registration: leave both forms as "退出" does.
    if (mode_ == Mode::AddAfterCreate) {
        frmhome::leaveRegistration();
        return;
    }
    leaveAfterChange(loadedForm().release());
    session().PersonFormMode = PersonFormRequest::Head;
}

// Going back, leaving, starting afresh

void frmpeople::goBack() {
    hideScreen(this);
    if (frmhome* household = frmhome::loaded()) {
        unhideScreen(household);
    }
}

void frmpeople::leave() {
    frmhome::leaveRegistration();
}

void frmpeople::resetHead() {
    // The name is fetched before the load and is empty when no household form is loaded; the
    // number comes again from the session.
    const frmhome* household = frmhome::loaded();
    const QString headName = household == nullptr ? QString() : household->trimmedHeadName();
    loadAfresh()->showNewHousehold(headName);
}

void frmpeople::resetAddAfterCreate() {
    EnterAddAfterCreateMode();
}

void frmpeople::resetAddToExisting() {
    // The constructor used up the earlier request, so it is made again before the load; otherwise
    // the form would come up for a head.
    session().PersonFormMode = PersonFormRequest::AddToExisting;
    loadAfresh();
}

void frmpeople::resetMoveIn() {
    session().PersonFormMode = PersonFormRequest::MoveIn;
    loadAfresh();
}

}  // namespace huji::registration
