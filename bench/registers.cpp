#include "registers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <memory>

#include "store/connection.h"
#include "store/households.h"
#include "store/oplog.h"
#include "store/passwords.h"
#include "store/paths.h"
#include "store/persons.h"
#include "store/schema.h"
#include "store/transaction.h"

namespace huji::bench {

namespace {

store::PersonRecord benchPerson(int n, const QString& household, bool head) {
    store::PersonRecord p;
    p.name = QStringLiteral("人口%1").arg(n);
    p.idNumber = QStringLiteral("ID%1").arg(n);
    p.relation = head ? QStringLiteral("户主") : QStringLiteral("子女");
    // Values spread as in an office's register, so that groupings meet many distinct values.
    static const QStringList ethnicGroups = {"汉族", "汉族", "汉族", "汉族", "回族", "满族", "蒙古族", "壮族"};
    static const QStringList educations = {"小学", "初中", "高中", "大专", "本科", "其他"};
    p.sex = n % 2 == 0 ? QStringLiteral("男") : QStringLiteral("女");
    p.birthPlace = QStringLiteral("北京");
    p.ethnicGroup = ethnicGroups[n % ethnicGroups.size()];
    p.nativePlace = QStringLiteral("河北");
    p.birthDate =
        QStringLiteral("%1%2%3").arg(1926 + n % 100).arg(1 + n / 7 % 12, 2, 10, QLatin1Char('0')).arg(1 + n / 3 % 28);
    p.education = educations[n / 5 % educations.size()];
    p.maritalStatus = n % 3 == 0 ? QStringLiteral("未婚") : QStringLiteral("已婚");
    if (n % 10 == 0) {
        p.moveInDate = QStringLiteral("%1-%2-%3").arg(2000 + n / 10 % 27).arg(1 + n % 12).arg(1 + n / 11 % 28);
    }
    p.employer = QStringLiteral("某某单位");
    p.occupation = QStringLiteral("职员");
    p.householdNumber = household;
    return p;
}

void fill(int persons) {
    store::Connection db = store::OpenDatabase();
    store::Transaction transaction(db);
    int person = 0;
    for (int h = 0; person < persons; ++h) {
        const QString number = QStringLiteral("H-%1").arg(h);
        store::HouseholdRecord household;
        static const QStringList categories = {"非农业户口", "农业户口", "农转非户口"};
        household.category = categories[h % categories.size()];
        household.headName = QStringLiteral("人口%1").arg(person);
        household.number = number;
        household.address = QStringLiteral("北京市东城区和平里%1号").arg(h);
        household.registrationDate = QStringLiteral("%1-%2-%3").arg(2000 + h % 27).arg(1 + h % 12).arg(1 + h % 28);
        store::households::insert(db, household);
        const int members = 3 + h % 3;
        for (int m = 0; m < members && person < persons; ++m, ++person) {
            store::persons::insert(db, benchPerson(person, number, m == 0));
        }
    }
    transaction.commit();
}

}  // namespace

void fillLog(int rows) {
    store::Connection db = store::OpenDatabase();
    store::Transaction transaction(db);
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    for (int n = 0; n < rows; ++n) {
        const store::oplog::Actor actor{QStringLiteral("user%1").arg(n % 10), QStringLiteral("pc%1").arg(n % 3),
                                        start.addSecs(n)};
        store::oplog::append(db, actor,
                             {store::oplog::kinds::kModifyHousehold, QStringLiteral("H-%1").arg(n % 250000), QString(),
                              QStringLiteral("住址：旧址%1 → 新址%1").arg(n)});
    }
    transaction.commit();
}

namespace {

// Registers built once are kept beside the build, as building one of a million persons takes minutes.
// A change to how they are filled or to the register's tables must also change the file name.
QString cachedRegister(int persons, int logRows) {
    const QString path = QStringLiteral(HUJI_BENCH_CACHE_DIR "/register-v2-%1-%2.mdb").arg(persons).arg(logRows);
    if (QFileInfo::exists(path)) {
        return path;
    }
    QDir().mkpath(QStringLiteral(HUJI_BENCH_CACHE_DIR));
    QTemporaryDir building(QDir::tempPath() + QStringLiteral("/huji-bench-XXXXXX"));
    store::setProgramDirectory(building.path());
    store::createRegister(store::registerPath(), store::hashPassword(QStringLiteral("bench")));
    fill(persons);
    fillLog(logRows);
    QFile::copy(store::registerPath(), path + QStringLiteral(".part"));
    QFile::rename(path + QStringLiteral(".part"), path);
    return path;
}

}  // namespace

QString registerBuilt(int persons, int logRows) {
    static QHash<std::pair<int, int>, std::shared_ptr<QTemporaryDir>> built;
    auto found = built.find({persons, logRows});
    if (found == built.end()) {
        const QString cached = cachedRegister(persons, logRows);
        // Each run works on a copy: some benchmarks write to their register.
        auto directory = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/huji-bench-XXXXXX"));
        store::setProgramDirectory(directory->path());
        QDir().mkpath(QFileInfo(store::registerPath()).path());
        QFile::copy(cached, store::registerPath());
        found = built.insert({persons, logRows}, directory);
    }
    store::setProgramDirectory(found.value()->path());
    return found.value()->path();
}

QString registerWithPersons(int persons) {
    return registerBuilt(persons, 0);
}

QString registerWithLog(int persons, int logRows) {
    return registerBuilt(persons, logRows);
}

store::oplog::Actor actor() {
    return {QStringLiteral("admin"), store::oplog::thisWorkstation(), QDateTime::currentDateTime()};
}

QString middlePerson(int persons) {
    return QStringLiteral("ID%1").arg(persons / 2);
}

}  // namespace huji::bench
