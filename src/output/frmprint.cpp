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
    useSongFont(ui_->Label4, 15.75);
    connect(ui_->Command1, &QPushButton::clicked, this, &frmprint::openHouseholdSheet);
    connect(ui_->Command2, &QPushButton::clicked, this, &frmprint::openPersonSheet);
    connect(ui_->Command3, &QPushButton::clicked, this, &frmprint::leave);
    pressOnEnter({ui_->Text1, ui_->Text2}, ui_->Command1);
    pressOnEnter({ui_->Text3}, ui_->Command2);
}

frmprint::~frmprint() = default;

void frmprint::openHouseholdSheet() {
    const bool typed = rules::HouseholdNumberTyped(ui_->Text1->text(), ui_->Text2->text());
    const QString number = rules::AssembleHouseholdNumber(ui_->Text1->text(), ui_->Text2->text());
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
    if (!householdNumberTyped(this, ui_->Text1, ui_->Text2)) {
        return;
    }
    if (!household) {
        Refuse(this, QStringLiteral("无此户号，请重新输入"), QString(), {ui_->Text1, ui_->Text2}, ui_->Text1);
        return;
    }
    openSheet(new frmpt(new frmphu(*household, movedOut)));
}

void frmprint::openPersonSheet() {
    const bool typed = !ui_->Text3->text().isEmpty();
    const QString idNumber = ui_->Text3->text().trimmed();
    rules::PersonStanding found;
    const bool read = runOnRegister(this, [&](store::Connection& db) {
        if (!typed) {
            return;
        }
        found = rules::FindPersonStanding(db, idNumber);
    });
    if (!read) {
        return;
    }
    if (!typed) {
        Refuse(this, QStringLiteral("请输入身份证号"), kWarningTitle, {}, ui_->Text3);
        return;
    }
    if (!found.person) {
        Refuse(this, QStringLiteral("无此身份证号，请重新输入"), QString(), {ui_->Text3}, ui_->Text3);
        return;
    }
    openSheet(new frmpt2(new frmpren(*found.person, found.moveOut)));
}

void frmprint::openSheet(SheetPrintDialog* dialog) {
    discardScreen(this);
    dialog->open();
}

void frmprint::leave() {
    leaveToIdle(this);
}

}  // namespace huji::output
