/*
 * Checks household number entries and finds a household by the identity card number of its head;
 * what cannot be used is refused through refuseEntry.
 */
#include "aids/numberentry.h"

#include <QLabel>
#include <QLineEdit>
#include <optional>

#include "aids/refusal.h"
#include "rules/householdnumber.h"
#include "rules/lookups.h"
#include "shell/guard.h"

namespace huji {

bool householdNumberTyped(QWidget* screen, QLineEdit* prefix, QLineEdit* serial) {
    // The rule of the same name in `rules` decides; this function adds the message.
    if (rules::householdNumberTyped(prefix->text(), serial->text())) {
        return true;
    }
    refuseEntry(screen, QStringLiteral("户号未输入或格式不正确"), kWarningTitle, {prefix, serial}, prefix);
    return false;
}

void showHouseholdOfHead(QWidget* screen, QLineEdit* idBox, QLabel* numberLabel) {
    if (idBox->text().isEmpty()) {
        refuseEntry(screen, QStringLiteral("请输入户主身份证号"), kWarningTitle, {}, idBox);
        return;
    }
    std::optional<QString> number;
    if (!runOnRegister(screen, [&](store::Connection& db) { number = rules::householdOfHead(db, idBox->text()); })) {
        return;
    }
    // Reached only after a successful reading, so an empty result means no such head, not a
    // failure. The label keeps its former text on every refusal.
    if (!number) {
        refuseEntry(screen, QStringLiteral("无此身份证号，或不是户主身份证号"), kWarningTitle, {idBox}, idBox);
        return;
    }
    numberLabel->setText(*number);
}

}  // namespace huji
