/*
 * Checks how the folder of the register is chosen and what follows from it. A table of cases
 * drives chooseDataFolder() by itself; the other tests go through process-wide state, the program
 * directory and the HUJI_DATA_DIR variable, from which dataFolder(), registerPath() and
 * settingsPath() take their answers. That state outlives a test function, so cleanup() puts it
 * back after each one. The settings test also changes the file behind the program's back, to see
 * that registerSettings() does not answer from a stale copy.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "store/paths.h"
#include "store/settings.h"
#include "support/testmain.h"

using namespace huji::store;

class PathsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Runs after each test function and each data row. The empty program directory matters to the
    // last test, which expects programDirectory() to fall back to the application's own folder.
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
        QTest::newRow("copied program keeps its own register though a folder is named")
            << true << QStringLiteral("/srv/huji") << program + QStringLiteral("/data") << true;
        // The trailing slash is dropped: /srv/户籍/ gives /srv/户籍, so appending a file name cannot
        // produce a double slash.
        QTest::newRow("installed, folder named")
            << false << QStringLiteral("/srv/户籍/") << QStringLiteral("/srv/户籍") << false;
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
        const DataFolder chosen = chooseDataFolder(QStringLiteral("/home/张三/桌面/huji"), writable, named);
        QCOMPARE(chosen.directory, directory);
        QCOMPARE(chosen.besideProgram, beside);
    }

    // The register, its settings and its backups all move with the folder.
    void everyFileOfTheRegisterLivesInTheChosenFolder() {
        QTemporaryDir program;
        QTemporaryDir shared;
        qputenv("HUJI_DATA_DIR", shared.path().toUtf8());
        setProgramDirectory(program.path(), false);
        QCOMPARE(dataDirectory(), shared.path());
        QCOMPARE(registerPath(), shared.path() + QStringLiteral("/db.mdb"));
        QCOMPARE(settingsPath(), shared.path() + QStringLiteral("/huji.ini"));
        QVERIFY(!dataFolder().besideProgram);
        // HUJI_DATA_DIR is still set here, so the second half also shows that a writable program
        // folder wins over a named one, and that the paths follow the latest call.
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
        // The data folder does not exist yet in the fresh temporary directory, and the settings
        // file is to be written into it.
        QDir().mkpath(dataDirectory());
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
        text.replace("host=db1", "host=db2");
        // readAll() left the position at the end. Eight bytes replace eight, so writing from the
        // start covers the old text exactly and needs no truncation.
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(text), text.size());
        file.close();
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The time is moved five seconds ahead so it differs from the earlier write even where
        // file times are coarse. The file was closed first, so no buffered write can reset it
        // afterwards.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(registerSettings().host, QStringLiteral("db2"));
        QVERIFY(QFile::remove(settingsPath()));
        QCOMPARE(registerSettings().engine, RegisterSettings::Engine::Sqlite);
        QCOMPARE(registerSettings().host, QString());
    }

    // Run from its build folder, which it may write, the program keeps the register beside itself.
    void programInAFolderItMayWriteKeepsTheRegisterBesideItself() {
        qputenv("HUJI_DATA_DIR", QDir::tempPath().toUtf8());
        QCOMPARE(programDirectory(), QCoreApplication::applicationDirPath());
        QCOMPARE(dataDirectory(), QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
        QVERIFY(dataFolder().besideProgram);
    }
};

HUJI_TEST_MAIN(PathsTest)
#include "tst_paths.moc"
