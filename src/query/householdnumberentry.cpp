/*
 * Checks that neither half of a household number is empty, so that callers can join the two boxes'
 * texts without testing them again.
 */
#include "query/householdnumberentry.h"

#include <QLineEdit>

#include "shell/guard.h"
#include "shell/refusal.h"

namespace huji::query {

bool householdNumberTyped(QWidget* screen, QLineEdit* prefix, QLineEdit* serial) {
    if (!prefix->text().isEmpty() && !serial->text().isEmpty()) {
        return true;
    }
    Refuse(screen, QStringLiteral("户号未输入或格式不正确"), kWarningTitle, {prefix, serial}, prefix);
    return false;
}

}  // namespace huji::query
