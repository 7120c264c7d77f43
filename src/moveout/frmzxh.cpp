/*
 * Takes a typed household number and opens the household's record in the cancel layout. Unlike the
 * move-out check, it lets a household that has moved out through and shows its stored move-out
 * date and destination. An unknown number is refused for retyping.
 */
#include "moveout/frmzxh.h"

#include <optional>

#include "moveout/frmqchu.h"
#include "moveout/messages.h"
#include "shell/guard.h"
#include "store/households.h"
#include "store/movedout.h"

namespace huji::moveout {

frmzxh::frmzxh()
    : NumberCheckScreen({QStringLiteral("frmzxh"), QStringLiteral("注销户口"), QStringLiteral("注销户口验证"),
                         QStringLiteral("·输入正确户号才能进入注销户口页面")}) {}

void frmzxh::enter() {
    if (!numberTyped()) {
        return;
    }
    const QString number = typedNumber();
    std::optional<store::HouseholdRecord> household;
    std::optional<store::MovedOutHousehold> movedOut;
    if (!runOnRegister(this, [&](store::Connection& db) {
            household = store::households::find(db, number);
            // The move-out row is looked up just for a household that exists; otherwise the number
            // is refused below.
            if (household) {
                movedOut = store::movedOutHouseholds::find(db, number);
            }
        })) {
        return;
    }
    if (!household) {
        refuse(messages::kNoHousehold, QString());
        return;
    }
    auto* record = new frmqchu();
    // Has to precede showMoveOutState, because switching the layout clears the move-out date.
    record->useCancelLayout();
    record->showHousehold(*household);
    record->showMoveOutState(movedOut.has_value(), movedOut ? movedOut->moveOutDate : QString(),
                             movedOut ? movedOut->destination : QString());
    openRecord(record);
}

}  // namespace huji::moveout
