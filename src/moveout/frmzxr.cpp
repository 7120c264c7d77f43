/*
 * Takes a typed identity number and opens the person's record in the cancel layout. A household
 * head is turned away, and so is a number that nobody has. A person who has moved out is accepted,
 * and the record then shows that state.
 */
#include "moveout/frmzxr.h"

#include "moveout/frmqcren.h"
#include "moveout/messages.h"
#include "rules/lookups.h"
#include "shell/guard.h"
#include "store/persons.h"

namespace huji::moveout {

frmzxr::frmzxr()
    : IdCheckScreen({QStringLiteral("frmzxr"), QStringLiteral("注销人口"), QStringLiteral("注销人口验证"),
                     QStringLiteral("·输入正确身份证号才能进入注销人口页面")}) {}

void frmzxr::enter() {
    if (nothingTyped()) {
        warn(QStringLiteral("请输入要注销人员的身份证号"));
        return;
    }
    const QString number = typedNumber();
    bool head = false;
    rules::PersonStanding found;
    if (!runOnRegister(this, [&](store::Connection& db) {
            found = rules::findPersonStanding(db, number);
            // A head is a registered person, so nobody found is no head either.
            head = found.person && store::persons::isHead(db, number);
        })) {
        return;
    }
    if (head) {
        refuse(messages::kHeadNotCancelled, kWarningTitle);
        return;
    }
    if (!found.person) {
        refuse(messages::kNoPerson, QString());
        return;
    }
    const std::optional<store::MovedOutPerson>& movedOut = found.moveOut;
    auto* record = new frmqcren();
    record->useCancelLayout();
    record->showPerson(*found.person);
    // The flag comes from the person's row, the date and destination from the separate move-out
    // row. If that row is absent, the person still shows as moved out, with both texts empty.
    record->showMoveOutState(found.person->movedOut, movedOut ? movedOut->moveOutDate : QString(),
                             movedOut ? movedOut->destination : QString());
    openRecord(record);
}

}  // namespace huji::moveout
