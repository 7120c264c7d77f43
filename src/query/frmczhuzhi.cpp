/*
 * Finds an address in one of two ways, chosen by a pair of options. Choosing an option goes
 * through askWith(), which opens that way's boxes and clears the old answer; lookUp() then follows
 * whichever option is checked. A household number leads straight to the address, while an identity
 * card number leads first to the person's household and from there to the address. Both ways end
 * in showAddress().
 */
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
    connect(byNumberOption(), &QRadioButton::toggled, this, &frmczhuzhi::askForHouseholdNumber);
    connect(byIdNumberOption(), &QRadioButton::toggled, this, &frmczhuzhi::askForAddress);
    connect(findButton(), &QPushButton::clicked, this, &frmczhuzhi::lookUp);
    pressOnEnter({prefixBox(), serialBox(), idNumberBox()}, findButton());
    connect(closeButton(), &QPushButton::clicked, this, &frmczhuzhi::leave);
}

frmczhuzhi::~frmczhuzhi() = default;

QRadioButton* frmczhuzhi::byNumberOption() const {
    return ui_->Option1;
}
QLineEdit* frmczhuzhi::prefixBox() const {
    return ui_->Text1;
}
QLineEdit* frmczhuzhi::serialBox() const {
    return ui_->Text2;
}
QRadioButton* frmczhuzhi::byIdNumberOption() const {
    return ui_->Option2;
}
QLineEdit* frmczhuzhi::idNumberBox() const {
    return ui_->Text3;
}
QTextEdit* frmczhuzhi::addressText() const {
    return ui_->Text4;
}
QPushButton* frmczhuzhi::closeButton() const {
    return ui_->Command1;
}
QPushButton* frmczhuzhi::findButton() const {
    return ui_->Command2;
}

// Switching ways emits toggled twice, with true from the new option and false from the old one.
// Acting on false as well would also run askWith() for the way just left, with the boxes the wrong
// way round.
void frmczhuzhi::askForHouseholdNumber(bool selected) {
    if (selected) {
        askWith({prefixBox(), serialBox()}, {idNumberBox()});
    }
}

// Selects asking by identity card number; the address in the name is the answer, not what is
// typed.
void frmczhuzhi::askForAddress(bool selected) {
    if (selected) {
        askWith({idNumberBox()}, {prefixBox(), serialBox()});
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
    // An address found the other way must not stand beside boxes that no longer hold its number.
    showAddress(QString());
}

void frmczhuzhi::lookUp() {
    // Past this test one option is checked, so the else branch below can only mean the identity
    // card number.
    if (!byNumberOption()->isChecked() && !byIdNumberOption()->isChecked()) {
        refuseEntry(this, QStringLiteral("请选择查询方式"), kWarningTitle);
        return;
    }
    if (byNumberOption()->isChecked()) {
        lookUpByHouseholdNumber();
    } else {
        lookUpByIdNumber();
    }
}

void frmczhuzhi::lookUpByHouseholdNumber() {
    if (!householdNumberTyped(this, prefixBox(), serialBox())) {
        return;
    }
    const QString number = rules::AssembleHouseholdNumber(prefixBox()->text(), serialBox()->text());
    std::optional<QString> address;
    // Two outcomes are kept apart: false means the work on the register did not succeed, and the
    // method ends without a message of its own; an address still unset after success means there
    // is no such household.
    const bool looked =
        runOnRegister(this, [&](store::Connection& db) { address = store::households::address(db, number); });
    if (!looked) {
        return;
    }
    if (!address) {
        refuseEntry(this, QStringLiteral("此户号不存在"), kWarningTitle, {prefixBox(), serialBox()}, prefixBox());
        return;
    }
    showAddress(*address);
}

void frmczhuzhi::lookUpByIdNumber() {
    if (idNumberBox()->text().isEmpty()) {
        refuseEntry(this, QStringLiteral("请输入身份证号"), kWarningTitle, {}, idNumberBox());
        return;
    }
    std::optional<QString> number;
    std::optional<QString> address;
    // Both reads share one piece of register work. When no person matches, the second is skipped
    // and both values stay unset.
    const bool looked = runOnRegister(this, [&](store::Connection& db) {
        number = store::persons::householdOf(db, idNumberBox()->text().trimmed());
        if (number) {
            address = store::households::address(db, *number);
        }
    });
    if (!looked) {
        return;
    }
    // Tested before the address, which is unset in this case too and would lead to the wrong
    // message.
    if (!number) {
        refuseEntry(this, QStringLiteral("无此身份证号"), kWarningTitle, {idNumberBox()}, idNumberBox());
        return;
    }
    if (!address) {
        // Only a damaged register has a person whose household row is gone.
        refuseEntry(this, QStringLiteral("此户号不存在"), kWarningTitle);
        return;
    }
    showAddress(*address);
}

void frmczhuzhi::showAddress(const QString& address) {
    // Read-only rather than disabled: legible, selectable, and the whole address also in its tooltip.
    addressText()->setPlainText(address);
    addressText()->setToolTip(address);
}

void frmczhuzhi::leave() {
    leaveToIdle(this);
}

}  // namespace huji::query
