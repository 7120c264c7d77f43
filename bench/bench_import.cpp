// Importing an office's whole register from CSV: 10^5 persons in households of 3 to 5, read, checked
// and written by the program's import (what the screen and `huji --import` run), paired with a bare
// program that reads the same two files and inserts the same rows with Qt's QSqlQuery, one prepared
// statement a table with bound values, in one transaction. Each round writes into a fresh register.
// Peak memory (VmHWM) is measured in a child process per side, each doing the work once.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <random>

#include "import/importcommand.h"
#include "paired.h"
#include "registers.h"
#include "rules/idnumber.h"
#include "store/collation.h"
#include "store/passwords.h"
#include "store/paths.h"
#include "store/schema.h"

using namespace huji;

namespace {

constexpr int kPersons = 100000;
constexpr auto kImportChild = "--import-child";
const QString kHouseholdsFile = QStringLiteral("户口表.csv");
const QString kPersonsFile = QStringLiteral("人口表.csv");
const QStringList kHouseholdColumns = {
    QStringLiteral("户别"),     QStringLiteral("户主姓名"), QStringLiteral("户号"),     QStringLiteral("住址"),
    QStringLiteral("登记日期"), QStringLiteral("迁入日期"), QStringLiteral("何地迁入"), QStringLiteral("是否已迁出")};
const QStringList kPersonColumns = {
    QStringLiteral("姓名"),     QStringLiteral("身份证号"), QStringLiteral("与户主关系"), QStringLiteral("性别"),
    QStringLiteral("出生地"),   QStringLiteral("民族"),     QStringLiteral("籍贯"),       QStringLiteral("出生日期"),
    QStringLiteral("文化程度"), QStringLiteral("婚姻状况"), QStringLiteral("工作单位"),   QStringLiteral("职业"),
    QStringLiteral("户号"),     QStringLiteral("迁入日期"), QStringLiteral("何地迁入"),   QStringLiteral("是否已迁出")};
// The columns an insert names: the moved-out flag is left to its default, as no row has moved out.
constexpr int kHouseholdInserted = 7;
constexpr int kPersonInserted = 15;

// The office's two files, the same on every run: names, places and dates drawn with a fixed seed.
class OfficeFiles {
  public:
    explicit OfficeFiles(const QString& folder) : folder_(folder) {}

    void write(int persons) {
        QStringList households{kHouseholdColumns.join(u',')};
        QStringList people{kPersonColumns.join(u',')};
        for (int h = 0, person = 0; person < persons; ++h) {
            const QString number = QStringLiteral("H-%1").arg(h, 6, 10, QLatin1Char('0'));
            const int members = std::min(persons - person, pick(3, 5));
            QStringList names;
            for (int m = 0; m < members; ++m, ++person) {
                QString name = personName();
                while (names.contains(name)) {
                    name = personName();
                }
                names << name;
                people << personRow(person, name, number, m == 0).join(u',');
            }
            households << householdRow(h, names.first(), number).join(u',');
        }
        save(kHouseholdsFile, households);
        save(kPersonsFile, people);
    }

  private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    const QString& anyOf(const QStringList& values) { return values.at(pick(0, static_cast<int>(values.size()) - 1)); }

    QString personName() {
        static const QStringList surnames = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙"};
        static const QStringList given = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳",
                                          "杰", "娟", "涛", "明", "超", "秀", "霞", "平", "刚", "桂", "英", "华"};
        QString name = anyOf(surnames) + anyOf(given);
        return pick(0, 2) == 0 ? name : name + anyOf(given);
    }

    // A sound citizen number: its birth date and sex agree with the row's, so no row is warned about.
    static QString idNumber(int person, const QDate& born, bool male) {
        const int serial = (person / 36500) * 2 + (male ? 1 : 0);
        const QString first17 = QStringLiteral("110101") + born.toString(QStringLiteral("yyyyMMdd")) +
                                QStringLiteral("%1").arg(serial, 3, 10, QLatin1Char('0'));
        return first17 + rules::IdCheckCharacter(first17);
    }

    QStringList personRow(int person, const QString& name, const QString& number, bool head) {
        static const QStringList relations = {"配偶", "子女", "子女", "父母", "孙子女"};
        static const QStringList ethnicGroups = {"汉族", "汉族", "汉族", "汉族", "回族", "满族", "蒙古族", "壮族"};
        static const QStringList educations = {"小学", "初中", "高中", "大专", "本科", "其他"};
        static const QStringList places = {"北京", "河北", "山东", "河南", "江苏", "四川", "湖南"};
        static const QStringList occupations = {"职员", "工人", "教师", "医生", "农民", "个体", ""};
        // Distinct days, so that each citizen number is its holder's alone.
        const QDate born = QDate(1926, 1, 1).addDays(person % 36500);
        const bool male = pick(0, 1) == 1;
        const QString birthDate = QString::number(born.year()) +
                                  QStringLiteral("%1").arg(born.month(), 2, 10, QLatin1Char('0')) +
                                  QString::number(born.day());
        const QString moveIn = pick(0, 9) == 0
                                   ? QStringLiteral("%1-%2-%3").arg(pick(1990, 2025)).arg(pick(1, 12)).arg(pick(1, 28))
                                   : QString();
        return {name,
                idNumber(person, born, male),
                head ? QStringLiteral("户主") : anyOf(relations),
                male ? QStringLiteral("男") : QStringLiteral("女"),
                anyOf(places),
                anyOf(ethnicGroups),
                anyOf(places),
                birthDate,
                anyOf(educations),
                pick(0, 2) == 0 ? QStringLiteral("未婚") : QStringLiteral("已婚"),
                QStringLiteral("某某单位%1").arg(pick(1, 500)),
                anyOf(occupations),
                number,
                moveIn,
                moveIn.isEmpty() ? QString() : anyOf(places),
                QString()};
    }

    QStringList householdRow(int h, const QString& head, const QString& number) {
        static const QStringList categories = {"非农业户口", "农业户口", "农转非户口"};
        return {anyOf(categories),
                head,
                number,
                QStringLiteral("北京市东城区和平里%1号").arg(h),
                QStringLiteral("%1-%2-%3").arg(pick(1990, 2025)).arg(pick(1, 12)).arg(pick(1, 28)),
                QString(),
                QString(),
                QString()};
    }

    void save(const QString& name, const QStringList& lines) const {
        QFile file(QDir(folder_).filePath(name));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write((lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8()) < 0) {
            qFatal("cannot write %s", qPrintable(file.fileName()));
        }
    }

    QString folder_;
    std::mt19937 random_{20270101};
};

// The files and an empty register to start each round from, made once.
struct Office {
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/huji-bench-import-XXXXXX")};
    QString files() const { return folder.filePath(QStringLiteral("files")); }
    QString emptyRegister() const { return folder.filePath(QStringLiteral("empty.mdb")); }
    QString program() const { return folder.filePath(QStringLiteral("program")); }
    QString bareRegister() const { return folder.filePath(QStringLiteral("bare.mdb")); }

    Office() {
        QDir().mkpath(files());
        OfficeFiles(files()).write(kPersons);
        store::createRegister(emptyRegister(), store::hashPassword(QStringLiteral("bench")));
    }

    // A fresh register for each side; the program's in a program directory of its own.
    void freshRegisters() const {
        QDir(program()).removeRecursively();
        store::setProgramDirectory(program());
        QDir().mkpath(QFileInfo(store::registerPath()).path());
        QFile::copy(emptyRegister(), store::registerPath());
        QFile::remove(bareRegister());
        QFile::copy(emptyRegister(), bareRegister());
    }
};

Office& office() {
    static Office made;
    return made;
}

// What `huji --import 户口表.csv` does, its printing aside.
void programImport(const QString& files) {
    QFile nowhere(QStringLiteral("/dev/null"));
    nowhere.open(QIODevice::WriteOnly);
    QTextStream out(&nowhere);
    QTextStream err(stderr);
    if (import::importFromCommandLine(QDir(files).filePath(kHouseholdsFile), false, out, err) != 0) {
        qFatal("the import failed");
    }
}

// A file's rows as a bare program splits them: its lines, then its commas (the files quote nothing).
QList<QStringList> bareRows(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QList<QStringList> rows;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        rows << line.split(u',');
    }
    rows.removeFirst();
    return rows;
}

void bareInsert(QSqlDatabase& db, const QString& table, const QStringList& columns, int inserted,
                const QList<QStringList>& rows) {
    QSqlQuery insert(db);
    insert.prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, columns.mid(0, inserted).join(u','), QStringList(inserted, QStringLiteral("?")).join(u',')));
    for (const QStringList& row : rows) {
        for (int c = 0; c < inserted; ++c) {
            insert.bindValue(c, row.at(c));
        }
        if (!insert.exec()) {
            qFatal("bare insert failed");
        }
    }
}

// The same rows into the same tables, with no checks; the register's triggers need the program's
// pinyin functions, as any writer of the file does.
void bareImport(const QString& files, const QString& registerFile) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(registerFile);
        if (!db.open() || !store::pinyin::registerFunctions(*static_cast<sqlite3**>(db.driver()->handle().data()))) {
            qFatal("bare open failed");
        }
        db.transaction();
        bareInsert(db, QStringLiteral("户口表"), kHouseholdColumns, kHouseholdInserted,
                   bareRows(QDir(files).filePath(kHouseholdsFile)));
        bareInsert(db, QStringLiteral("人口表"), kPersonColumns, kPersonInserted,
                   bareRows(QDir(files).filePath(kPersonsFile)));
        if (!db.commit()) {
            qFatal("bare commit failed");
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
}

void BM_ImportPaired(benchmark::State& state) {
    const Office& made = office();
    bench::comparePaired(
        state, [&] { programImport(made.files()); }, [&] { bareImport(made.files(), made.bareRegister()); },
        [&] { made.freshRegisters(); });
}
BENCHMARK(BM_ImportPaired)->Unit(benchmark::kMillisecond)->Iterations(7);

// The peak resident memory in KiB of a child doing one side's work once.
double childPeakKiB(const QString& side) {
    office().freshRegisters();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kImportChild), side, office().files(),
                                                          office().program(), office().bareRegister()});
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qFatal("import child %s failed", qPrintable(side));
    }
    return child.readAllStandardOutput().trimmed().toDouble();
}

void BM_ImportPeakMemory(benchmark::State& state) {
    double program = 0;
    double bare = 0;
    for (auto _ : state) {
        program = childPeakKiB(QStringLiteral("huji"));
        bare = childPeakKiB(QStringLiteral("bare"));
    }
    state.counters["huji_peak_MiB"] = program / 1024;
    state.counters["bare_peak_MiB"] = bare / 1024;
    state.counters["ratio"] = bare > 0 ? program / bare : 0;
}
BENCHMARK(BM_ImportPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

double peakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble();
        }
    }
    return 0;
}

int runChild(const QString& side, const QString& files, const QString& program, const QString& bareRegister) {
    if (side == QLatin1String("huji")) {
        store::setProgramDirectory(program);
        programImport(files);
    } else {
        bareImport(files, bareRegister);
    }
    QTextStream(stdout) << peakKiB() << Qt::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 6 && qstrcmp(argv[1], kImportChild) == 0) {
        const QStringList arguments = QCoreApplication::arguments();
        return runChild(arguments.at(2), arguments.at(3), arguments.at(4), arguments.at(5));
    }
    const int status = bench::runBenchmarks(argc, argv);
    return status;
}
