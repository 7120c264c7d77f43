/*
 * Looks up the household number the operator typed and opens the household's record in the
 * move-out layout. A number already moved out is reported and the screen is left; an unknown one
 * is refused and can be typed again. The look-up fills local variables, and the screen acts on
 * them after the database work has ended.
 */
#include "moveout/frmqch.h"

#include <optional>

#include "moveout/frmqchu.h"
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
    if (!runDatabaseWork(this, [&] {
            store::Connection db = store::OpenDatabase();
            movedOut = store::movedOutHouseholds::exists(db, number);
            // A moved-out number skips this search, so the moved-out answer must be tested before
            // the empty household below.
            if (!movedOut) {
                household = store::households::find(db, number);
            }
        })) {
        return;
    }
    if (movedOut) {
        ShowMessage(this, QStringLiteral("此户已迁出，要查询此户信息请使用查询菜单中的相应功能"), kWarningTitle);
        leaveAfterChange(this);
        return;
    }
    if (!household) {
        refuse(QStringLiteral("无此户号，请重新输入"), QString());
        return;
    }
    auto* record = new frmqchu();
    record->showHousehold(*household);
    openRecord(record);
}

}  // namespace huji::moveout
