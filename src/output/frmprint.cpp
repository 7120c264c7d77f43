#include "output/frmprint.h"

#include <optional>

#include "aids/numberentry.h"
#include "aids/refusal.h"
#include "output/frmphu.h"
#include "output/frmpren.h"
#include "output/sheetprintdialog.h"
#include "rules/householdnumber.h"
#include "rules/lookups.h"
#include "shell/characterlimit.h"
#include "shell/fonts.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "store/connection.h"
#include "store/households.h"
#include "store/movedout.h"
#include "store/persons.h"
#include "ui_frmprint.h"

namespace huji::output {

frmprint::frmprint() : ui_(std::make_unique<Ui::frmprint>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    useSongFont(headingLabel(), 15.75);
    connect(householdSheetButton(), &QPushButton::clicked, this, &frmprint::openHouseholdSheet);
    connect(personSheetButton(), &QPushButton::clicked, this, &frmprint::openPersonSheet);
    connect(closeButton(), &QPushButton::clicked, this, &frmprint::leave);
    pressOnEnter({prefixBox(), serialBox()}, householdSheetButton());
    pressOnEnter({idNumberBox()}, personSheetButton());
}

frmprint::~frmprint() = default;

QLabel* frmprint::headingLabel() const {
    return ui_->Label4;
}
QLineEdit* frmprint::prefixBox() const {
    return ui_->Text1;
}
QLineEdit* frmprint::serialBox() const {
    return ui_->Text2;
}
QLineEdit* frmprint::idNumberBox() const {
    return ui_->Text3;
}
QPushButton* frmprint::householdSheetButton() const {
    return ui_->Command1;
}
QPushButton* frmprint::personSheetButton() const {
    return ui_->Command2;
}
QPushButton* frmprint::closeButton() const {
    return ui_->Command3;
}

void frmprint::openHouseholdSheet() {
    const bool typed = rules::householdNumberTyped(prefixBox()->text(), serialBox()->text());
    const QString number = rules::AssembleHouseholdNumber(prefixBox()->text(), serialBox()->text());
    std::optional<store::HouseholdRecord> household;
    std::optional<store::MovedOutHousehold> movedOut;
    const bool read = runOnRegister(this, [&](store::Connection& db) {
        if (!typed) {
            return;
        }
        household = store::households::find(db, number);
        if (household) {
            movedOut = store::movedOutHouseholds::find(db, number);
        }
    });
    if (!read) {
        return;
    }
    if (!householdNumberTyped(this, prefixBox(), serialBox())) {
        return;
    }
    if (!household) {
        refuseEntry(this, QStringLiteral("无此户号，请重新输入"), QString(), {prefixBox(), serialBox()}, prefixBox());
        return;
    }
    openSheet(new frmpt(new frmphu(*household, movedOut)));
}

void frmprint::openPersonSheet() {
    const bool typed = !idNumberBox()->text().isEmpty();
    const QString idNumber = idNumberBox()->text().trimmed();
    rules::PersonStanding found;
    const bool read = runOnRegister(this, [&](store::Connection& db) {
        if (!typed) {
            return;
        }
        found = rules::findPersonStanding(db, idNumber);
    });
    if (!read) {
        return;
    }
    if (!typed) {
        refuseEntry(this, QStringLiteral("请输入身份证号"), kWarningTitle, {}, idNumberBox());
        return;
    }
    if (!found.person) {
        refuseEntry(this, QStringLiteral("无此身份证号，请重新输入"), QString(), {idNumberBox()}, idNumberBox());
        return;
    }
    openSheet(new frmpt2(new frmpren(*found.person, found.moveOut)));
}

void frmprint::openSheet(SheetPrintDialog* dialog) {
    // The dialog must be complete before this call; afterwards only the argument is used, no
    // member of the discarded screen.
    discardScreen(this);
    dialog->open();
}

void frmprint::leave() {
    leaveToIdle(this);
}

}  // namespace huji::output
