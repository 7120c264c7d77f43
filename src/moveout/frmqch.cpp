/*
 * Takes a typed household number, looks it up and opens the household's record in the move-out
 * layout, the one frmqchu starts in. A number found among the moved-out households ends with a
 * message and leaves the screen. An unknown number is refused, so that another can be typed.
 */
#include "moveout/frmqch.h"

#include <optional>

#include "moveout/frmqchu.h"
#include "moveout/messages.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "store/households.h"
#include "store/movedout.h"

namespace huji::moveout {

frmqch::frmqch()
    : NumberCheckScreen({QStringLiteral("frmqch"), QStringLiteral("迁出户口"), QStringLiteral("迁出户口验证"),
                         QStringLiteral("·输入正确户号才能进入迁出户口页面")}) {}

void frmqch::enter() {
    if (!numberTyped()) {
        return;
    }
    const QString number = typedNumber();
    bool movedOut = false;
    std::optional<store::HouseholdRecord> household;
    if (!runOnRegister(this, [&](store::Connection& db) {
            movedOut = store::movedOutHouseholds::exists(db, number);
            if (!movedOut) {
                household = store::households::find(db, number);
            }
        })) {
        return;
    }
    // Tested before the empty household: the look-up is skipped for a moved-out number, which
    // would otherwise be reported as unknown.
    if (movedOut) {
        ShowMessage(this, messages::kHouseholdMovedOut, kWarningTitle);
        leaveAfterChange(this);
        return;
    }
    if (!household) {
        refuse(messages::kNoHousehold, QString());
        return;
    }
    auto* record = new frmqchu();
    record->showHousehold(*household);
    openRecord(record);
}

}  // namespace huji::moveout
