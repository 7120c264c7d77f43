#include "moveout/frmzxr.h"

#include <optional>

#include "moveout/frmqcren.h"
#include "shell/guard.h"
#include "store/movedout.h"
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
    std::optional<store::PersonRecord> person;
    std::optional<store::MovedOutPerson> movedOut;
    if (!runDatabaseWork(this, [&] {
            store::Connection db = store::OpenDatabase();
            person = store::persons::find(db, number);
            // A head is a registered person, so nobody found is no head either.
            if (person) {
                head = store::persons::isHead(db, number);
                if (person->movedOut) {
                    movedOut = store::movedOutPersons::find(db, number);
                }
            }
        })) {
        return;
    }
    if (head) {
        refuse(QStringLiteral("此人为户主，不能注销，请注销此户籍后办理新户"), kWarningTitle);
        return;
    }
    if (!person) {
        refuse(QStringLiteral("无此身份证号，请重新输入"), QString());
        return;
    }
    auto* record = new frmqcren();
    record->useCancelLayout();
    record->showPerson(*person);
    // Moved out is the person's own flag; the latest 人迁出表 row gives its date and destination.
    record->showMoveOutState(person->movedOut, movedOut ? movedOut->moveOutDate : QString(),
                             movedOut ? movedOut->destination : QString());
    openRecord(record);
}

}  // namespace huji::moveout
