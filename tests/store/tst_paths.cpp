/*
 * Checks where the program keeps its register, and how the [register] section of its settings file
 * becomes first a register location and then the texts of a PostgreSQL connection. The program
 * folder and HUJI_DATA_DIR are state of the whole process, so a test sets them before it asks for
 * a path, and a cleanup after each run puts them back. The two tests of the section work alike:
 * they point the program at a temporary folder, write the settings there and compare what is read
 * with the row. They share the sample settings, so a change to one sample has to be followed in
 * both tables.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "store/paths.h"
#include "store/pgbackend.h"
#include "store/registerlocation.h"
#include "store/settings.h"
#include "store/theregister.h"
#include "support/testmain.h"

using namespace huji::store;

namespace {

// A settings file as an office writes it by hand, the [register] section as given.
void writeSettings(const QByteArray& text) {
    // QFile creates a missing file but not a missing folder, so the data folder has to be made
    // first. Both paths follow the program folder in force, so setProgramDirectory has to be
    // called before this helper.
    QDir().mkpath(dataDirectory());
    QFile file(settingsPath());
    // A failed check here returns from this helper only; the calling test is marked as failed but
    // runs on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

// Port 5433 and timeout 2000 differ from the 5432 and 30000 of the other samples and rows, so a
// value that is not read shows up as a mismatch.
const QByteArray kOneHost =
    "[register]\nbackend=postgresql\nhost=huji-db.office\nport=5433\ndbname=huji\nuser=huji_gate\n"
    "sslmode=verify-full\nsslrootcert=/etc/huji/office-ca.crt\nstatement_timeout=2000\n";
// One port for two hosts: the list of ports keeps a single entry, which still fits the one port
// number a Qt connection has.
const QByteArray kStandbysSharingAPort =
    "[register]\nbackend=postgresql\nhost=huji-db1.office,huji-db2.office\nport=5432\ndbname=huji\n"
    "sslmode=verify-full\n";
// Two ports do not fit one number, so this sample makes the connection carry them in its options
// instead.
const QByteArray kStandbysEachWithItsPort =
    "[register]\nbackend=postgresql\nhost=huji-db1.office,huji-db2.office\nport=5432,5433\ndbname=huji\n"
    "sslmode=verify-full\n";
// Names neither port, user nor sslmode, so it shows what is left out when a key is absent.
const QByteArray kSocketFolder = "[register]\nbackend=postgresql\nhost=/run/postgresql\ndbname=huji\n";
const QByteArray kNoDatabase = "[register]\nbackend=postgresql\nhost=/run/postgresql\n";

}  // namespace

class PathsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Qt Test calls this after every test function and every data row, even a failed one. Without
    // it a folder set by one test would reach the next, and the last test, which sets no program
    // folder itself, would not find the application's own.
    void cleanup() {
        qunsetenv("HUJI_DATA_DIR");
        setProgramDirectory(QString());
    }

    void dataFolderFollowsWhetherTheProgramMayWriteItsFolder_data() {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<bool>("beside");
        const QString program = QStringLiteral("/home/张三/桌面/huji");
        QTest::newRow("copied program") << true << QString() << program + QStringLiteral("/data") << true;
        // Being able to write the program folder outranks the named folder, so /srv/huji is
        // ignored here.
        QTest::newRow("copied program keeps its own register though a folder is named")
            << true << QStringLiteral("/srv/huji") << program + QStringLiteral("/data") << true;
        // The expected folder has lost the trailing slash, so that file names can be appended with
        // a single one.
        QTest::newRow("installed, folder named")
            << false << QStringLiteral("/srv/户籍/") << QStringLiteral("/srv/户籍") << false;
        // The expected path is worked out when the table is built, because the working folder
        // depends on where the tests are started.
        QTest::newRow("installed, folder named relative to the working folder")
            << false << QStringLiteral("register") << QDir::current().absoluteFilePath(QStringLiteral("register"))
            << false;
        QTest::newRow("installed, nothing named") << false << QString() << QStringLiteral("/var/lib/huji") << false;
    }

    void dataFolderFollowsWhetherTheProgramMayWriteItsFolder() {
        QFETCH(bool, writable);
        QFETCH(QString, named);
        QFETCH(QString, directory);
        QFETCH(bool, beside);
        // Whether the folder can be written is passed in as a plain value, so these paths need not
        // exist on the machine running the test.
        const DataFolder chosen = chooseDataFolder(QStringLiteral("/home/张三/桌面/huji"), writable, named);
        QCOMPARE(chosen.directory, directory);
        QCOMPARE(chosen.besideProgram, beside);
    }

    // The register, its settings and its backups all move with the folder.
    void everyFileOfTheRegisterLivesInTheChosenFolder() {
        QTemporaryDir program;
        QTemporaryDir shared;
        qputenv("HUJI_DATA_DIR", shared.path().toUtf8());
        // The temporary folder can in fact be written, so the explicit false is what puts the
        // program into the installed case, where HUJI_DATA_DIR counts.
        setProgramDirectory(program.path(), false);
        QCOMPARE(dataDirectory(), shared.path());
        QCOMPARE(registerPath(), shared.path() + QStringLiteral("/db.mdb"));
        QCOMPARE(settingsPath(), shared.path() + QStringLiteral("/huji.ini"));
        QVERIFY(!dataFolder().besideProgram);
        // HUJI_DATA_DIR is still set; only the flag has changed, and all paths must move to the
        // data folder beside the program at once.
        setProgramDirectory(program.path(), true);
        QCOMPARE(registerPath(), program.path() + QStringLiteral("/data/db.mdb"));
        QCOMPARE(settingsPath(), program.path() + QStringLiteral("/data/huji.ini"));
        QVERIFY(dataFolder().besideProgram);
    }

    // The settings are kept between connections only while the file is the one read: written by the
    // program, replaced, changed in place or removed, it is read again.
    void settingsChangedWhileTheProgramRunsAreReadAgain() {
        QTemporaryDir program;
        setProgramDirectory(program.path(), true);
        QDir().mkpath(dataDirectory());
        // With no file yet the engine is SQLite. Reading here also gives the program an earlier
        // answer, which the settings written next must replace.
        QCOMPARE(registerSettings().engine, RegisterSettings::Engine::Sqlite);
        RegisterSettings server;
        server.engine = RegisterSettings::Engine::Postgresql;
        server.host = QStringLiteral("db1");
        setRegisterSettings(server);
        QCOMPARE(registerSettings().host, QStringLiteral("db1"));
        // Another program edits the file in place: same size, other text, a later time.
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray text = file.readAll();
        QVERIFY(text.contains("host=db1"));
        // Both texts are eight characters long, so the size of the file stays the same and cannot
        // give the change away.
        text.replace("host=db1", "host=db2");
        // readAll leaves the position at the end; without going back to the start the text would
        // be appended and the file would grow.
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(text), text.size());
        file.close();
        // The file is closed before this, so the new text is already written out and no later
        // flush can overwrite the time set here. setFileTime needs an open file, hence the second
        // opening.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The write may fall in the same clock step as the previous one on a file system with
        // coarse times. Five seconds ahead makes the modification time differ for certain.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(registerSettings().host, QStringLiteral("db2"));
        QVERIFY(QFile::remove(settingsPath()));
        // Once the file is gone the defaults return, and the host is empty again instead of
        // keeping db2 from the last reading.
        QCOMPARE(registerSettings().engine, RegisterSettings::Engine::Sqlite);
        QCOMPARE(registerSettings().host, QString());
    }

    // What the [register] section holds is read once into the register's location, every list as
    // libpq takes it, and shown to the operator as before.
    void registerSettingsAreReadIntoTheLocation_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<QStringList>("ports");
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<QString>("described");
        const QStringList standbys = {QStringLiteral("huji-db1.office"), QStringLiteral("huji-db2.office")};
        const QString huji = QStringLiteral("huji");
        // A file with only another section counts as naming no server. 30000 is the timeout
        // expected wherever statement_timeout is not given, and the description stays empty
        // because file rows are compared with the register's path instead.
        QTest::newRow("no [register] section: the file")
            << QByteArray("[IdNumberCheck]\nenabled=true\n") << false << QStringList() << QStringList() << QString()
            << 30000 << QString();
        QTest::newRow("the file named") << QByteArray("[register]\nbackend=sqlite\n") << false << QStringList()
                                        << QStringList() << QString() << 30000 << QString();
        QTest::newRow("one host") << kOneHost << true << QStringList{QStringLiteral("huji-db.office")}
                                  << QStringList{QStringLiteral("5433")} << huji << 2000
                                  << QStringLiteral("服务器 huji-db.office 上的数据库 huji");
        // The single port is expected once, not repeated for each host.
        QTest::newRow("standbys sharing a port")
            << kStandbysSharingAPort << true << standbys << QStringList{QStringLiteral("5432")} << huji << 30000
            << QStringLiteral("服务器 huji-db1.office,huji-db2.office 上的数据库 huji");
        QTest::newRow("standbys each with its port")
            << kStandbysEachWithItsPort << true << standbys
            << QStringList{QStringLiteral("5432"), QStringLiteral("5433")} << huji << 30000
            << QStringLiteral("服务器 huji-db1.office,huji-db2.office 上的数据库 huji");
        QTest::newRow("a socket folder") << kSocketFolder << true << QStringList{QStringLiteral("/run/postgresql")}
                                         << QStringList() << huji << 30000
                                         << QStringLiteral("服务器 /run/postgresql 上的数据库 huji");
        // libpq's PGDATABASE names it then.
        QTest::newRow("no dbname") << kNoDatabase << true << QStringList{QStringLiteral("/run/postgresql")}
                                   << QStringList() << QString() << 30000
                                   << QStringLiteral("服务器 /run/postgresql 上的数据库 office");
    }

    void registerSettingsAreReadIntoTheLocation() {
        QFETCH(QByteArray, settings);
        QFETCH(bool, onServer);
        QFETCH(QStringList, hosts);
        QFETCH(QStringList, ports);
        QFETCH(QString, database);
        QFETCH(int, timeout);
        QFETCH(QString, described);
        QTemporaryDir program;
        setProgramDirectory(program.path(), true);
        writeSettings(settings);
        // An optional keeps a variable that was not set apart from one set to an empty text, so
        // that the environment can be put back exactly.
        const std::optional<QByteArray> database0 =
            qEnvironmentVariableIsSet("PGDATABASE") ? std::optional(qgetenv("PGDATABASE")) : std::nullopt;
        // Set for every row, not just the one without a dbname: the others must still be described
        // with huji, which shows that the settings come before the variable.
        qputenv("PGDATABASE", "office");
        const RegisterLocation location = registerInUse().location;
        // Location and description are both taken while PGDATABASE is office, and compared only
        // after it is restored. A failing QCOMPARE returns at once, so a check placed earlier
        // would leave the changed variable to later tests.
        const QString shown = registerDescription();
        if (database0) {
            qputenv("PGDATABASE", *database0);
        } else {
            qunsetenv("PGDATABASE");
        }
        QCOMPARE(location.onServer(), onServer);
        // The file path is filled only when the register is a file; for a server it has to be
        // empty.
        QCOMPARE(location.sqliteFile, onServer ? QString() : registerPath());
        QCOMPARE(location.server.hosts, hosts);
        QCOMPARE(location.server.ports, ports);
        // In the row without a dbname this stays empty although the description says office: the
        // variable is used for display and is not written into the location.
        QCOMPARE(location.server.database, database);
        QCOMPARE(location.server.statementTimeoutMs, timeout);
        QCOMPARE(shown, onServer ? described : registerPath());
        // Handed on, the location stays the one the settings name.
        QVERIFY(registerLocation() == location);
    }

    // The server's location becomes Qt's and libpq's texts only where the connection is set up.
    void serverLocationBecomesTheConnectionsTexts_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("hostName");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("databaseName");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("options");
        const QString standbys = QStringLiteral("huji-db1.office,huji-db2.office");
        const QString huji = QStringLiteral("huji");
        // The single port goes to Qt as a number, so it is not in the options. The statement
        // timeout is a server setting, so it travels inside libpq's own options value, in quotes
        // because it contains spaces.
        QTest::newRow("one host") << kOneHost << false << QStringLiteral("huji-db.office") << 5433 << huji
                                  << QStringLiteral("huji_gate")
                                  << QStringLiteral(
                                         "connect_timeout=5;application_name=huji;sslmode=verify-full;"
                                         "sslrootcert=/etc/huji/office-ca.crt;"
                                         "options='-c statement_timeout=2000'");
        // Differs from the row above only in the second -c setting, which makes the server start
        // every transaction read-only by default.
        QTest::newRow("one host, read-only")
            << kOneHost << true << QStringLiteral("huji-db.office") << 5433 << huji << QStringLiteral("huji_gate")
            << QStringLiteral(
                   "connect_timeout=5;application_name=huji;sslmode=verify-full;"
                   "sslrootcert=/etc/huji/office-ca.crt;"
                   "options='-c statement_timeout=2000 -c default_transaction_read_only=on'");
        // More than one host adds target_session_attrs=read-write, with which libpq passes over a
        // server that does not accept writes, such as a standby. The rows with one host must not
        // have it.
        QTest::newRow("standbys sharing a port")
            << kStandbysSharingAPort << false << standbys << 5432 << huji << QString()
            << QStringLiteral(
                   "connect_timeout=5;application_name=huji;target_session_attrs=read-write;"
                   "sslmode=verify-full;options='-c statement_timeout=30000'");
        // Port -1 is Qt's value for no port given, so the list in the options is the only one
        // libpq sees. It pairs them in order: huji-db1.office with 5432, huji-db2.office with
        // 5433.
        QTest::newRow("standbys each with its port")
            << kStandbysEachWithItsPort << false << standbys << -1 << huji << QString()
            << QStringLiteral(
                   "connect_timeout=5;application_name=huji;target_session_attrs=read-write;"
                   "port=5432,5433;sslmode=verify-full;options='-c statement_timeout=30000'");
        QTest::newRow("a socket folder")
            << kSocketFolder << false << QStringLiteral("/run/postgresql") << -1 << huji << QString()
            << QStringLiteral("connect_timeout=5;application_name=huji;options='-c statement_timeout=30000'");
        // The database name is handed on empty instead of being filled in here, which leaves the
        // choice to libpq.
        QTest::newRow("no dbname")
            << kNoDatabase << false << QStringLiteral("/run/postgresql") << -1 << QString() << QString()
            << QStringLiteral("connect_timeout=5;application_name=huji;options='-c statement_timeout=30000'");
    }

    void serverLocationBecomesTheConnectionsTexts() {
        QFETCH(QByteArray, settings);
        QFETCH(bool, readOnly);
        QFETCH(QString, hostName);
        QFETCH(int, port);
        QFETCH(QString, databaseName);
        QFETCH(QString, userName);
        QFETCH(QString, options);
        QTemporaryDir program;
        setProgramDirectory(program.path(), true);
        writeSettings(settings);
        const PgConnectSettings made = PgBackend::connectSettingsOf(registerInUse().location.server, readOnly);
        QCOMPARE(made.hostName, hostName);
        QCOMPARE(made.port, port);
        QCOMPARE(made.databaseName, databaseName);
        QCOMPARE(made.userName, userName);
        // The whole text is compared, so the order of the options counts too; a new option has to
        // be added at its place in every row it affects.
        QCOMPARE(made.connectOptions, options);
    }

    // Run from its build folder, which it may write, the program keeps the register beside itself.
    void programInAFolderItMayWriteKeepsTheRegisterBesideItself() {
        // The variable names another folder on purpose, to show that it has no say here. No flag
        // is passed in this test, so the program judges its real folder, and the test has to run
        // from one it may write.
        qputenv("HUJI_DATA_DIR", QDir::tempPath().toUtf8());
        QCOMPARE(programDirectory(), QCoreApplication::applicationDirPath());
        QCOMPARE(dataDirectory(), QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
        QVERIFY(dataFolder().besideProgram);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included below it; without that the class would lack its meta-object and the
// program would not link.
HUJI_TEST_MAIN(PathsTest)
#include "tst_paths.moc"
