#include "output/frmprint.h"

#include <optional>

#include "output/frmphu.h"
#include "output/frmpren.h"
#include "output/sheetprintdialog.h"
#include "register/householdnumber.h"
#include "register/lookups.h"
#include "shell/guard.h"
#include "shell/numberentry.h"
#include "shell/refusal.h"
#include "shell/screens.h"
#include "store/connection.h"
#include "store/households.h"
#include "store/movedout.h"
#include "store/persons.h"
#include "ui_frmprint.h"

namespace huji::output {

frmprint::frmprint() : ui(std::make_unique<Ui::frmprint>()) {
    ui->setupUi(this);
    QFont heading = ui->Label4->font();
    heading.setPointSizeF(15.75);
    ui->Label4->setFont(heading);
    connect(ui->Command1, &QPushButton::clicked, this, &frmprint::householdConfirmed);
    connect(ui->Command2, &QPushButton::clicked, this, &frmprint::personConfirmed);
    connect(ui->Command3, &QPushButton::clicked, this, &frmprint::closeClicked);
}

frmprint::~frmprint() = default;

void frmprint::householdConfirmed() {
    const bool typed = rules::HouseholdNumberTyped(ui->Text1->text(), ui->Text2->text());
    const QString number = rules::AssembleHouseholdNumber(ui->Text1->text(), ui->Text2->text());
    std::optional<store::HouseholdRecord> household;
    std::optional<store::MovedOutHousehold> movedOut;
    const bool read = runDatabaseWork(this, [&] {
        store::Connection db = store::OpenDatabase();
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
    if (!householdNumberTyped(this, ui->Text1, ui->Text2)) {
        return;
    }
    if (!household) {
        Refuse(this, QStringLiteral("无此户号，请重新输入"), QString(), {ui->Text1, ui->Text2}, ui->Text1);
        return;
    }
    openSheet(new frmpt(new frmphu(*household, movedOut)));
}

void frmprint::personConfirmed() {
    const bool typed = !ui->Text3->text().isEmpty();
    const QString idNumber = ui->Text3->text().trimmed();
    rules::PersonStanding found;
    const bool read = runDatabaseWork(this, [&] {
        store::Connection db = store::OpenDatabase();
        if (!typed) {
            return;
        }
        found = rules::FindPersonStanding(db, idNumber);
    });
    if (!read) {
        return;
    }
    if (!typed) {
        Refuse(this, QStringLiteral("请输入身份证号"), kWarningTitle, {}, ui->Text3);
        return;
    }
    if (!found.person) {
        Refuse(this, QStringLiteral("无此身份证号，请重新输入"), QString(), {ui->Text3}, ui->Text3);
        return;
    }
    openSheet(new frmpt2(new frmpren(*found.person, found.moveOut)));
}

void frmprint::openSheet(SheetPrintDialog* dialog) {
    discardScreen(this);
    dialog->open();
}

void frmprint::closeClicked() {
    leaveToIdle(this);
}

}  // namespace huji::output
