#include "moveout/frmqcr.h"

#include <optional>

#include "moveout/frmqcren.h"
#include "moveout/messages.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "store/persons.h"

namespace huji::moveout {

frmqcr::frmqcr()
    : IdCheckScreen({QStringLiteral("frmqcr"), QStringLiteral("迁出人口"), QStringLiteral("迁出人口验证"),
                     QStringLiteral("·输入正确身份证号才能进入迁出人口页面")}) {}

void frmqcr::enter() {
    if (nothingTyped()) {
        warn(QStringLiteral("请输入要迁出人员的身份证号"));
        return;
    }
    const QString number = typedNumber();
    std::optional<store::PersonRecord> person;
    bool head = false;
    if (!runOnRegister(this, [&](store::Connection& db) {
            person = store::persons::find(db, number);
            // Only someone still registered is asked about; a head is a registered person.
            if (person && !person->movedOut) {
                head = store::persons::isHead(db, number);
            }
        })) {
        return;
    }
    // The person's own row tells whether they moved out; an old 人迁出表 row may belong to an earlier registration.
    if (person && person->movedOut) {
        ShowMessage(this, messages::kPersonMovedOut, kWarningTitle);
        leaveAfterChange(this);
        return;
    }
    if (head) {
        refuse(messages::kHeadNotMovedOut, kWarningTitle);
        return;
    }
    if (!person) {
        refuse(messages::kNoPerson, QString());
        return;
    }
    auto* record = new frmqcren();
    record->showPerson(*person);
    openRecord(record);
}

}  // namespace huji::moveout
