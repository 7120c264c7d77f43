/*
 * Builds registers of repeatable made-up data and hands out copies that benchmarks may write to.
 * registerBuilt looks up the pair of sizes in a table held for the process; on a miss
 * cachedRegister finds or makes a SQLite file kept between runs, and copyOf turns it into a
 * temporary directory or a server database. The store is steered through its program directory, so
 * the register asked for last is the one OpenDatabase then opens. releaseRegisters ends the copies
 * but leaves the cached files.
 */
#include "registers.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "store/connection.h"
#include "store/errors.h"
#include "store/households.h"
#include "store/oplog.h"
#include "store/passwords.h"
#include "store/paths.h"
#include "store/persons.h"
#include "store/pgbackend.h"
#include "store/registercopy.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/theregister.h"
#include "store/transaction.h"

namespace huji::bench {

namespace {

// The values depend only on the arguments, so two builds of one size hold the same persons.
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
    // Four of the eight entries are 汉族, so about half the persons get it and the other four groups
    // an eighth each.
    p.ethnicGroup = ethnicGroups[n % ethnicGroups.size()];
    p.nativePlace = QStringLiteral("河北");
    p.birthDate =
        QStringLiteral("%1%2%3").arg(1926 + n % 100).arg(1 + n / 7 % 12, 2, 10, QLatin1Char('0')).arg(1 + n / 3 % 28);
    p.education = educations[n / 5 % educations.size()];
    p.maritalStatus = n % 3 == 0 ? QStringLiteral("未婚") : QStringLiteral("已婚");
    // One person in ten has a move-in date: n = 30 gives "2003-7-3", and n = 31 leaves the field
    // empty.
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
        // person is still the number of the first member inserted below, so this name matches the
        // one benchPerson gives the head.
        household.headName = QStringLiteral("人口%1").arg(person);
        household.number = number;
        household.address = QStringLiteral("北京市东城区和平里%1号").arg(h);
        household.registrationDate = QStringLiteral("%1-%2-%3").arg(2000 + h % 27).arg(1 + h % 12).arg(1 + h % 28);
        store::households::insert(db, household);
        // Sizes run 3, 4, 5 and repeat. The last household is cut short when the persons run out:
        // 10 persons make households of 3, 4 and 3.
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
    // A fixed start keeps the log repeatable; rows lie one second apart, so row 90 is stamped
    // 08:01:30.
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    for (int n = 0; n < rows; ++n) {
        const store::oplog::Actor actor{QStringLiteral("user%1").arg(n % 10), QStringLiteral("pc%1").arg(n % 3),
                                        start.addSecs(n)};
        // Row 25 is by user5 on pc1 about H-25. The household numbers start over after 250000 rows
        // and are not looked up in the register.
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
    // The store stays pointed at this directory, which is deleted on return; copyOf sets the next
    // one straight away.
    store::setProgramDirectory(building.path());
    store::createRegister(store::registerPath(), store::hashPassword(QStringLiteral("bench")));
    fill(persons);
    fillLog(logRows);
    // The copy gets its final name only once it is finished, because the exists check above
    // accepts whatever file bears that name.
    QFile::copy(store::registerPath(), path + QStringLiteral(".part"));
    QFile::rename(path + QStringLiteral(".part"), path);
    return path;
}

// One register of one size: its program directory and, on a server, its database, dropped at the end.
struct BuiltRegister {
    QTemporaryDir directory{QDir::tempPath() + QStringLiteral("/huji-bench-XXXXXX")};
    QString database;
    // An empty database name marks a register that is only a file; its directory goes with the
    // QTemporaryDir member.
    ~BuiltRegister() {
        if (database.isEmpty()) {
            return;
        }
        try {
            // Uses default settings rather than stored ones, as releaseRegisters has already taken
            // the program directory away by now.
            store::PgBackend::dropDatabase(store::RegisterLocation(store::serverLocationOf(store::RegisterSettings{})),
                                           database);
        } catch (const store::StoreError& error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        }
    }
};

using BuiltRegisters = QHash<std::pair<int, int>, std::shared_ptr<BuiltRegister>>;

BuiltRegisters& builtRegisters() {
    static BuiltRegisters built;
    return built;
}

// Each run works on a copy: some benchmarks write to their register. On a server the copy is a
// database of its own, filled from the cached file in one transaction.
std::shared_ptr<BuiltRegister> copyOf(const QString& cached, int persons, int logRows) {
    auto built = std::make_shared<BuiltRegister>();
    // Must come first: registerPath below depends on the program directory.
    store::setProgramDirectory(built->directory.path());
    QDir().mkpath(QFileInfo(store::registerPath()).path());
    if (!onServer()) {
        QFile::copy(cached, store::registerPath());
        return built;
    }
    // The process id keeps runs on one server apart: process 4711 with 1000 persons and no log
    // gets huji_bench_4711_1000_0. The name is set before the database is made, so the destructor
    // also drops one whose filling failed.
    built->database =
        QStringLiteral("huji_bench_%1_%2_%3").arg(QCoreApplication::applicationPid()).arg(persons).arg(logRows);
    store::RegisterSettings settings;
    settings.engine = store::RegisterSettings::Engine::Postgresql;
    settings.dbname = built->database;
    // Goes before the next two calls, which are given no settings and rely on the stored ones.
    store::setRegisterSettings(settings);
    store::PgBackend::createDatabase(store::registerLocation(), built->database);
    store::copyRegisterToServer(cached, {});
    return built;
}

}  // namespace

bool onServer() {
    // Any other value, or none, selects the SQLite file. Child processes inherit the variable and
    // so choose alike.
    return qEnvironmentVariable("HUJI_BENCH_BACKEND") == QLatin1String("postgresql");
}

void releaseRegisters() {
    // Turns the store away from the directories before clearing the table deletes them.
    store::setProgramDirectory(QString());
    builtRegisters().clear();
}

QString registerBuilt(int persons, int logRows) {
    BuiltRegisters& built = builtRegisters();
    auto found = built.find({persons, logRows});
    if (found == built.end()) {
        // The cached file is a SQLite register whichever backend the benchmark runs on: its folder has no settings.
        const QString cached = cachedRegister(persons, logRows);
        // If the copying throws, nothing is inserted and the next request tries again.
        found = built.insert({persons, logRows}, copyOf(cached, persons, logRows));
    }
    // Needed on a hit as well, since another size may have been asked for in between.
    store::setProgramDirectory(found.value()->directory.path());
    return found.value()->directory.path();
}

QString registerWithPersons(int persons) {
    return registerBuilt(persons, 0);
}

QString registerWithLog(int persons, int logRows) {
    return registerBuilt(persons, logRows);
}

store::HouseholdRecord newHousehold(const QString& number) {
    store::HouseholdRecord household;
    household.category = QStringLiteral("农业户口");
    // The same name as newHead gives, so that household and head agree.
    household.headName = QStringLiteral("新户主");
    household.number = number;
    household.address = QStringLiteral("新址");
    household.registrationDate = QStringLiteral("2026-12-22");
    return household;
}

store::PersonRecord newHead(const QString& idNumber, const QString& householdNumber) {
    store::PersonRecord head;
    head.name = QStringLiteral("新户主");
    head.idNumber = idNumber;
    head.relation = QStringLiteral("户主");
    head.householdNumber = householdNumber;
    return head;
}

store::oplog::Actor actor() {
    // The time is read on each call, so an actor should be fetched anew for each operation.
    return {QStringLiteral("admin"), store::oplog::thisWorkstation(), QDateTime::currentDateTime()};
}

QString middlePerson(int persons) {
    // Persons count from 0, so 1000 persons give "ID500"; with 0 persons the result names nobody.
    return QStringLiteral("ID%1").arg(persons / 2);
}

void drawOffscreen() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "default.warning=false");
}

int runBenchmarks(int argc, char** argv) {
    // Takes the library's own flags out of argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    releaseRegisters();
    return 0;
}

}  // namespace huji::bench
