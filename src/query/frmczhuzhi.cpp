#include "query/frmczhuzhi.h"

#include <optional>

#include "aids/numberentry.h"
#include "aids/refusal.h"
#include "rules/householdnumber.h"
#include "shell/characterlimit.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "store/connection.h"
#include "store/households.h"
#include "store/persons.h"
#include "ui_frmczhuzhi.h"

namespace huji::query {

frmczhuzhi::frmczhuzhi(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmczhuzhi>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    connect(ui_->Option1, &QRadioButton::toggled, this, &frmczhuzhi::askForHouseholdNumber);
    connect(ui_->Option2, &QRadioButton::toggled, this, &frmczhuzhi::askForAddress);
    connect(ui_->Command2, &QPushButton::clicked, this, &frmczhuzhi::lookUp);
    pressOnEnter({ui_->Text1, ui_->Text2, ui_->Text3}, ui_->Command2);
    connect(ui_->Command1, &QPushButton::clicked, this, &frmczhuzhi::leave);
}

frmczhuzhi::~frmczhuzhi() = default;

void frmczhuzhi::askForHouseholdNumber(bool selected) {
    if (selected) {
        askWith({ui_->Text1, ui_->Text2}, {ui_->Text3});
    }
}

void frmczhuzhi::askForAddress(bool selected) {
    if (selected) {
        askWith({ui_->Text3}, {ui_->Text1, ui_->Text2});
    }
}

void frmczhuzhi::askWith(std::initializer_list<QLineEdit*> chosen, std::initializer_list<QLineEdit*> other) {
    for (QLineEdit* box : chosen) {
        box->setEnabled(true);
    }
    for (QLineEdit* box : other) {
        box->setEnabled(false);
        box->clear();
    }
    showAddress(QString());
}

void frmczhuzhi::lookUp() {
    if (!ui_->Option1->isChecked() && !ui_->Option2->isChecked()) {
        Refuse(this, QStringLiteral("请选择查询方式"), kWarningTitle);
        return;
    }
    if (ui_->Option1->isChecked()) {
        lookUpByHouseholdNumber();
    } else {
        lookUpByIdNumber();
    }
}

void frmczhuzhi::lookUpByHouseholdNumber() {
    if (!householdNumberTyped(this, ui_->Text1, ui_->Text2)) {
        return;
    }
    const QString number = rules::AssembleHouseholdNumber(ui_->Text1->text(), ui_->Text2->text());
    std::optional<QString> address;
    const bool looked =
        runOnRegister(this, [&](store::Connection& db) { address = store::households::address(db, number); });
    if (!looked) {
        return;
    }
    if (!address) {
        Refuse(this, QStringLiteral("此户号不存在"), kWarningTitle, {ui_->Text1, ui_->Text2}, ui_->Text1);
        return;
    }
    showAddress(*address);
}

void frmczhuzhi::lookUpByIdNumber() {
    if (ui_->Text3->text().isEmpty()) {
        Refuse(this, QStringLiteral("请输入身份证号"), kWarningTitle, {}, ui_->Text3);
        return;
    }
    std::optional<QString> number;
    std::optional<QString> address;
    const bool looked = runOnRegister(this, [&](store::Connection& db) {
        number = store::persons::householdOf(db, ui_->Text3->text().trimmed());
        if (number) {
            address = store::households::address(db, *number);
        }
    });
    if (!looked) {
        return;
    }
    if (!number) {
        Refuse(this, QStringLiteral("无此身份证号"), kWarningTitle, {ui_->Text3}, ui_->Text3);
        return;
    }
    if (!address) {
        // Only a damaged register has a person whose household row is gone.
        Refuse(this, QStringLiteral("此户号不存在"), kWarningTitle);
        return;
    }
    showAddress(*address);
}

void frmczhuzhi::showAddress(const QString& address) {
    // Read-only rather than disabled: legible, selectable, and the whole address also in its tooltip.
    ui_->Text4->setPlainText(address);
    ui_->Text4->setToolTip(address);
}

void frmczhuzhi::leave() {
    leaveToIdle(this);
}

}  // namespace huji::query
