#include "store/members.h"

#include <QSqlQuery>

#include "store/backend.h"

namespace huji::store::members {

QList<Member> ofHousehold(Connection& db, const QString& householdNumber) {
    QSqlQuery lookup = db.run(QStringLiteral("SELECT 姓名, 身份证号, 与户主关系 FROM 人口表 WHERE 户号 = ? ORDER BY %1")
                                  .arg(db.backend().rowKey()),
                              {householdNumber});
    QList<Member> found;
    while (lookup.next()) {
        found << Member{lookup.value(0).toString(), lookup.value(1).toString(), lookup.value(2).toString()};
    }
    return found;
}

}  // namespace huji::store::members
