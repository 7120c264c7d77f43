/*
 * Carries a register change from button to result for both record screens. A request stores which
 * operation is pending, opens its question and disables this screen and the main window.
 * Confirming runs the store work: success or a refusal closes the screen with a message, while a
 * failed run leaves the question open. Declining returns to the record. Each path that ends the
 * question must enable the main window again.
 */
#include "moveout/recordscreen.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "moveout/confirmation.h"
#include "moveout/messages.h"
#include "shell/guard.h"
#include "shell/mainmenus.h"
#include "shell/screens.h"

namespace huji::moveout {

namespace {
void showAndEnable(QWidget* widget, bool on) {
    widget->setVisible(on);
    widget->setEnabled(on);
}

using store::operations::Refusal;

// What the verification screen says of the same record; the head's refusal names the operation.
std::pair<QString, QString> refusalMessage(Refusal refusal, bool movingOut) {
    switch (refusal) {
        case Refusal::HouseholdMovedOut:
            return {messages::kHouseholdMovedOut, kWarningTitle};
        case Refusal::NoHousehold:
            return {messages::kNoHousehold, QString()};
        case Refusal::PersonMovedOut:
            return {messages::kPersonMovedOut, kWarningTitle};
        case Refusal::PersonIsHead:
            return {movingOut ? messages::kHeadNotMovedOut : messages::kHeadNotCancelled, kWarningTitle};
        // Covers the remaining values. Refusal::None does not get here, since confirm handles it
        // before calling leaveRefused.
        default:
            return {messages::kNoPerson, QString()};
    }
}
}  // namespace

RecordScreen::RecordScreen() = default;

RecordScreen::~RecordScreen() = default;

void RecordScreen::adopt(const RecordControls& controls, const QString& cancelCaption, RecordOperation moveOut,
                         RecordOperation cancellation) {
    // Stored first, because showLayout and the lines after it work through controls_.
    controls_ = controls;
    cancelCaption_ = cancelCaption;
    moveOut_ = std::move(moveOut);
    cancellation_ = std::move(cancellation);
    // The designed layout is the move-out one; the cancel controls wait out of sight.
    showLayout(false);
    // The move-out date is the day the screen opened, whenever the operator confirms.
    controls_.moveOutDate->setText(DateText());
    connect(controls_.moveOutButton, &QAbstractButton::clicked, this, &RecordScreen::requestMoveOut);
    connect(controls_.cancelButton, &QAbstractButton::clicked, this, &RecordScreen::requestCancellation);
    connect(controls_.moveOutLayoutCancel, &QAbstractButton::clicked, this, &RecordScreen::leave);
    connect(controls_.cancelLayoutCancel, &QAbstractButton::clicked, this, &RecordScreen::leave);
}

void RecordScreen::useCancelLayout() {
    showLayout(true);
    setWindowTitle(cancelCaption_);
    // adopt filled in the opening day, which means nothing for a cancellation. showMoveOutState
    // may put a stored date here, so it must be called after this method.
    controls_.moveOutDate->clear();
}

void RecordScreen::showLayout(bool cancelLayout) {
    for (QWidget* moveOutOnly : std::initializer_list<QWidget*>{controls_.moveOutButton, controls_.moveOutLayoutCancel,
                                                                controls_.destinationBox}) {
        showAndEnable(moveOutOnly, !cancelLayout);
    }
    for (QWidget* cancelOnly :
         std::initializer_list<QWidget*>{controls_.cancelLayoutCancel, controls_.cancelButton,
                                         controls_.destinationDisplay, controls_.movedOutOptions}) {
        showAndEnable(cancelOnly, cancelLayout);
    }
    controls_.requiredMark->setVisible(!cancelLayout);
}

void RecordScreen::showMoveOutState(bool movedOut, const QString& date, const QString& destination) {
    // For a record still registered, the options and texts stay as they are.
    if (!movedOut) {
        return;
    }
    controls_.notMovedOut->setEnabled(false);
    controls_.movedOut->setEnabled(true);
    controls_.movedOut->setChecked(true);
    controls_.moveOutDate->setText(date);
    // This label is visible in the cancel layout alone; the move-out layout shows the input box
    // instead.
    controls_.destinationDisplay->setText(destination);
}

QString RecordScreen::destination() const {
    return controls_.destinationBox->text().trimmed();
}

void RecordScreen::requestMoveOut() {
    // Blanks alone pass the test; they are stored as the empty text.
    if (controls_.destinationBox->text().isEmpty()) {
        ShowMessage(this, QStringLiteral("请输入迁出到何地"), kWarningTitle);
        controls_.destinationBox->setFocus();
        return;
    }
    ask(&moveOut_);
}

void RecordScreen::requestCancellation() {
    ask(&cancellation_);
}

void RecordScreen::ask(const RecordOperation* operation) {
    // Points at a member of this screen, not at a copy, so leaveRefused can tell the operation by
    // its address.
    pending_ = operation;
    dialog_ = operation->question();
    connect(dialog_, &ConfirmationDialog::confirmed, this, &RecordScreen::confirm);
    connect(dialog_, &ConfirmationDialog::declined, this, &RecordScreen::decline);
    showDialog(dialog_);
    beep();
    // While the question is open, the record and its buttons cannot be used, so no second request
    // can replace pending_ and dialog_.
    setEnabled(false);
    mainMenus().setMainWindowEnabled(false);
}

void RecordScreen::confirm() {
    // A failed operation has been rolled back as a whole: the question stays, to be answered again.
    Refusal refusal = Refusal::None;
    if (!runOnRegister(dialog_, [&](store::Connection& db) { refusal = pending_->work(db); })) {
        return;
    }
    // A completed run is not yet a success: the work reports through refusal that the record's
    // state forbids the change.
    if (refusal != Refusal::None) {
        leaveRefused(refusal);
        return;
    }
    discardDialog(dialog_);
    dialog_ = nullptr;
    leaveAfterChange(this);
    // The notice is read through pending_, which points into this object, so the screen must still
    // exist after leaveAfterChange returns. The message belongs to the main window because this
    // screen is being left.
    ShowMessage(mainMenus().window(), pending_->notice, kNoticeTitle);
    mainMenus().setMainWindowEnabled(true);
}

void RecordScreen::leaveRefused(Refusal refusal) {
    // With PersonIsHead, for example, a pending move-out gives kHeadNotMovedOut and a pending
    // cancellation gives kHeadNotCancelled.
    const auto [text, title] = refusalMessage(refusal, pending_ == &moveOut_);
    discardDialog(dialog_);
    dialog_ = nullptr;
    leaveAfterChange(this);
    ShowMessage(mainMenus().window(), text, title);
    mainMenus().setMainWindowEnabled(true);
}

// Undoes what ask set up and leaves the typed destination alone, so the operator can correct it
// and ask again.
void RecordScreen::decline() {
    discardDialog(dialog_);
    dialog_ = nullptr;
    pending_ = nullptr;
    setEnabled(true);
    mainMenus().setMainWindowEnabled(true);
}

void RecordScreen::leave() {
    leaveToIdle(this);
}

}  // namespace huji::moveout
