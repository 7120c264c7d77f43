/*
 * Sets up a fresh register for one test and tears it down again, either as a SQLite file or as a
 * database of its own on a PostgreSQL server. The constructor points the program directory at a
 * temporary folder, creates the register there or on the server, and installs seams whose closures
 * record calls in the fixture's members and take answers from its queues. The program directory,
 * register settings, session and seams are shared by the whole process, so two fixtures must not
 * live at once. The seeding and reading helpers open the register anew on each call, so they see
 * what the program has written.
 */
#include "support/fixture.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QtTest>

#include "shell/dailycopy.h"
#include "shell/mainfrm.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "shell/startup.h"
#include "store/backend.h"
#include "store/dataenvironment.h"
#include "store/errors.h"
#include "store/households.h"
#include "store/loganchors.h"
#include "store/movedout.h"
#include "store/passwords.h"
#include "store/paths.h"
#include "store/persons.h"
#include "store/pgbackend.h"
#include "store/registercopy.h"
#include "store/settings.h"
#include "store/sqlitebackend.h"
#include "store/theregister.h"
#include "store/users.h"
#include "support/operator.h"

namespace huji::test {

namespace {

// An empty queue gives a null string, which stands for a cancelled dialog. The answer is copied
// out before the pop, which destroys the element that front() refers to.
QString nextAnswer(std::deque<QString>& answers) {
    if (answers.empty()) {
        return {};
    }
    QString answer = answers.front();
    answers.pop_front();
    return answer;
}

// One Argon2id hash per test program: hashing is deliberately slow.
const QString& adminHash() {
    static const QString hash = store::hashPassword(kAdminPassword);
    return hash;
}

// A database of its own on the test server, named for the test program and the fixture.
QString freshDatabaseName() {
    // The process id keeps test programs running side by side apart, the counter the fixtures of
    // one program: process 4711 makes huji_test_4711_1, then huji_test_4711_2.
    static int made = 0;
    return QStringLiteral("huji_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
}

// A file that cannot be opened gives the same empty bytes as an empty file, so two missing files
// compare equal.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every row of every table, in the order written, NULL told apart from the empty text.
QByteArray contents(store::Connection& db) {
    QByteArray text;
    for (store::RegisterTable table : store::registerTables()) {
        text += store::tableName(table).toUtf8() + '\n';
        for (const QVariantList& row : store::tableRows(db, table)) {
            for (const QVariant& value : row) {
                // The separator after each value keeps column borders in the comparison: without
                // it the rows "ab", "c" and "a", "bc" would both read "abc".
                text += (value.isValid() ? value.toString().toUtf8() : QByteArray("<NULL>")) + '\x1f';
            }
            text += '\n';
        }
    }
    return text;
}

}  // namespace

bool RegisterFixture::onServer() {
    // The default applies when the variable is unset. A misspelt or empty value ends the program
    // instead of quietly testing the wrong backend.
    const QString backend = qEnvironmentVariable("HUJI_TEST_BACKEND", QStringLiteral("sqlite"));
    if (backend != QLatin1String("sqlite") && backend != QLatin1String("postgresql")) {
        qFatal("HUJI_TEST_BACKEND must be sqlite or postgresql");
    }
    return backend == QLatin1String("postgresql");
}

RegisterFixture::RegisterFixture() : now_(QDate(2026, 12, 22), QTime(9, 5, 7)) {
    // The tests' copies and clearings are no business of the machine's journal.
    journal_ = store::loganchors::replaceSink([](const QString&) {});
    // Comes before the settings and the register are written, since both are to land in the
    // temporary folder.
    store::setProgramDirectory(directory_.path());
    if (onServer()) {
        // The server comes from PGHOST, PGPORT and PGUSER, as scripts/with-postgresql sets them.
        database_ = freshDatabaseName();
        store::RegisterSettings settings;
        settings.engine = store::RegisterSettings::Engine::Postgresql;
        settings.dbname = database_;
        store::setRegisterSettings(settings);
        // The name is new to the server, so the database has to exist before createRegister can
        // connect to it.
        store::PgBackend::createDatabase(store::registerLocation(), database_);
    }
    store::createRegister(store::registerLocation(), adminHash());
    // The same hash as the register was created with, so kAdminPassword still logs in after the
    // user data is cleared.
    store::setInitialAdminPasswordHash(adminHash());
    session() = Session{};

    // The closures hold a bare pointer to this fixture, so the destructor has to reset the seams
    // before the members go.
    Seams& s = seams();
    s.message = [this](QWidget*, const QString& text, const QString& title) { messages_.append({text, title}); };
    s.question = [this](QWidget*, const QString& text, const QString& title, const QString& first,
                        const QString& second) {
        questions_.append({text, title, first, second});
        if (questionAnswers_.empty()) {
            return true;
        }
        // Taken off the queue before it runs, so an answer that leads to another question, or
        // queues more answers, finds the queue already moved on.
        const std::function<bool()> answer = questionAnswers_.front();
        questionAnswers_.pop_front();
        return answer();
    };
    s.openFileName = [this](QWidget*, const QString& caption, const QString& initialPath, const QString& filter) {
        openRequests_.append({caption, initialPath, filter});
        return nextAnswer(openAnswers_);
    };
    s.saveFileName = [this](QWidget*, const QString& caption, const QString& initialPath, const QString& filter) {
        saveRequests_.append({caption, initialPath, filter});
        return nextAnswer(saveAnswers_);
    };
    s.printDialog = [this](QPrinter* printer, QWidget*) {
        ++printDialogs_;
        // The PDF is set before the answer is looked at, so the printer is changed even when the
        // dialog is then refused. The path stays in force for later dialogs.
        if (!printPdf_.isEmpty()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(printPdf_);
        }
        if (printAnswers_.empty()) {
            return false;
        }
        const bool accepted = printAnswers_.front();
        printAnswers_.pop_front();
        return accepted;
    };
    s.printerState = [this] { return printerState_; };
    s.beep = [this] { ++beeps_; };
    s.now = [this] { return now_; };
    s.random = [this] {
        if (randoms_.empty()) {
            return 0.5;
        }
        const double value = randoms_.front();
        randoms_.pop_front();
        return value;
    };
    s.quit = [this] { ++quits_; };
}

RegisterFixture::~RegisterFixture() {
    // A copy under way reads the register in this fixture's directory.
    WaitForDailyCopy();
    // Windows go first, while the seams still lead to this fixture: a message or question raised
    // as they close is recorded here. The others are only marked by deleteLater(), and settle()
    // carries the deletions out.
    delete theMainWindow();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->hide();
        window->deleteLater();
    }
    settle();
    resetSeams();
    session() = Session{};
    if (!database_.isEmpty()) {
        // An exception leaving a destructor would end the test program, so a database that cannot
        // be dropped is reported as a warning.
        try {
            store::PgBackend::dropDatabase(serverLocation(), database_);
        } catch (const store::StoreError& error) {
            qWarning("%s", qPrintable(error.message()));
        }
    }
    store::setProgramDirectory(QString());
    store::loganchors::replaceSink(journal_);
}

void RegisterFixture::removeRegister() {
    if (!onServer()) {
        QFile::remove(store::registerPath());
        return;
    }
    store::PgBackend::dropDatabase(serverLocation(), database_);
    store::PgBackend::createDatabase(serverLocation(), database_);
}

void RegisterFixture::removeSettings() {
    // Read before the file goes: on a server the settings are written back, as without them the
    // register's database could not be found.
    const store::RegisterSettings kept = store::registerSettings();
    QFile::remove(store::settingsPath());
    if (onServer()) {
        store::setRegisterSettings(kept);
    }
}

bool RegisterFixture::registerExists() const {
    return !store::registerMissing();
}

// Built from database_ and not from the saved settings, so the fixture's own database can still be
// dropped after loseRegister() has changed the saved name.
store::RegisterLocation RegisterFixture::serverLocation() const {
    store::RegisterSettings settings;
    settings.dbname = database_;
    return store::RegisterLocation(store::serverLocationOf(settings));
}

void RegisterFixture::loseRegister() {
    if (!onServer()) {
        QVERIFY(QFile::remove(store::registerPath()));
        return;
    }
    store::RegisterSettings settings = store::registerSettings();
    // The database itself stays. The settings now name one that was not created, such as
    // huji_test_4711_1_lost, so the next open fails.
    settings.dbname = database_ + QStringLiteral("_lost");
    store::setRegisterSettings(settings);
}

mainfrm* RegisterFixture::login(const QString& userName) {
    mainfrm* window = startSession(userName);
    window->show();
    window->activateWindow();
    // Delivers the pending show and activation events, so the test starts with a window that has
    // been through them.
    QApplication::processEvents();
    return window;
}

void RegisterFixture::seedHousehold(const store::HouseholdRecord& household,
                                    const QList<store::PersonRecord>& persons) {
    store::Connection db = store::OpenDatabase();
    store::households::insert(db, household);
    // Inserts and nothing more: unlike seedPerson(), this makes no markMovedOut call for a person
    // whose movedOut is set.
    for (const store::PersonRecord& p : persons) {
        store::persons::insert(db, p);
    }
}

void RegisterFixture::seedPerson(const store::PersonRecord& person) {
    store::Connection db = store::OpenDatabase();
    store::persons::insert(db, person);
    if (person.movedOut) {
        store::persons::markMovedOut(db, person.idNumber);
    }
}

void RegisterFixture::seedMovedOutHousehold(const store::MovedOutHousehold& row) {
    store::Connection db = store::OpenDatabase();
    store::movedOutHouseholds::insert(db, row);
    // A row of the past may be seeded for a household that is no longer registered.
    if (store::households::exists(db, row.householdNumber)) {
        store::households::markMovedOut(db, row.householdNumber);
    }
}

void RegisterFixture::seedMovedOutPerson(const store::MovedOutPerson& row) {
    store::Connection db = store::OpenDatabase();
    store::movedOutPersons::insert(db, row);
    // As with households, a past row may name a person who is no longer registered; one who still
    // is gets marked, so that both tables agree.
    if (store::persons::idExists(db, row.idNumber)) {
        store::persons::markMovedOut(db, row.idNumber);
    }
}

void RegisterFixture::seedUser(const QString& name, const QString& password) {
    store::Connection db = store::OpenDatabase();
    store::users::insert(db, name, password);
}

QList<QStringList> RegisterFixture::rows(store::RegisterTable table) const {
    store::RegisterTableModel model(table, store::tableColumns(table));
    QList<QStringList> result;
    for (int row = 0; row < model.rowCount(); ++row) {
        result << model.rowValues(row);
    }
    return result;
}

QByteArray RegisterFixture::registerBytes() const {
    if (!onServer()) {
        return fileBytes(store::registerPath());
    }
    // A server's register has no bytes of its own to compare: its rows stand for them.
    store::Connection db = store::OpenDatabase();
    return contents(db);
}

QByteArray RegisterFixture::registerBytesOf(const QString& path) const {
    if (!onServer()) {
        return fileBytes(path);
    }
    // The backend is named outright because the register of this run is on the server, while the
    // file at this path is SQLite.
    store::Connection db(store::sqliteBackend(), path, true);
    return contents(db);
}

QByteArray RegisterFixture::registerRows() const {
    store::Connection db = store::OpenDatabase();
    return contents(db);
}

QByteArray RegisterFixture::registerRowsOf(const QString& path) {
    store::Connection db(store::sqliteBackend(), path, true);
    return contents(db);
}

// The time equals the fixture's starting clock, 2026-12-22 09:05:07, but does not follow setNow().
store::oplog::Actor actor(const QString& user) {
    return {user, QStringLiteral("工作站1"), QDateTime(QDate(2026, 12, 22), QTime(9, 5, 7))};
}

store::HouseholdRecord household(const QString& number, const QString& headName) {
    store::HouseholdRecord h;
    h.category = QStringLiteral("非农业户口");
    h.headName = headName;
    h.number = number;
    h.address = QStringLiteral("北京市东城区和平里一号");
    h.registrationDate = QStringLiteral("2026-12-1");
    h.moveInDate = QStringLiteral("");
    h.moveInFrom = QStringLiteral("");
    return h;
}

store::PersonRecord person(const QString& idNumber, const QString& name, const QString& householdNumber,
                           const QString& relation) {
    store::PersonRecord p;
    p.name = name;
    p.idNumber = idNumber;
    p.relation = relation;
    p.sex = QStringLiteral("男");
    p.birthPlace = QStringLiteral("北京");
    p.ethnicGroup = QStringLiteral("汉族");
    p.nativePlace = QStringLiteral("河北");
    p.birthDate = QStringLiteral("1980055");
    p.education = QStringLiteral("本科");
    p.maritalStatus = QStringLiteral("已婚");
    p.employer = QStringLiteral("");
    p.occupation = QStringLiteral("");
    p.householdNumber = householdNumber;
    p.moveInDate = QStringLiteral("");
    p.moveInFrom = QStringLiteral("");
    return p;
}

}  // namespace huji::test
