#include "query/householdnumberentry.h"

#include <QLineEdit>

#include "query/screenwork.h"
#include "shell/guard.h"

namespace huji::query {

bool householdNumberTyped(QWidget* screen, QLineEdit* prefix, QLineEdit* serial) {
    if (!prefix->text().isEmpty() && !serial->text().isEmpty()) {
        return true;
    }
    refuse(screen, QStringLiteral("户号未输入或格式不正确"), kWarningTitle, {prefix, serial}, prefix);
    return false;
}

}  // namespace huji::query
