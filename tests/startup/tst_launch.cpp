/*
 * Drives the program's start from the outside: tests prepare the register's path, the settings and
 * the environment, call launch(), and look at its result, the messages, the login screen and the
 * files left. The cases run from foreign, damaged and interrupted registers to the first start,
 * where admin's password comes from the environment or from a dialog. That dialog holds launch()
 * up, so a timer set beforehand answers it from within its event loop. Environment and umask
 * belong to the whole process and have to be put back before the next test.
 */
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include "app/launch.h"
#include "store/backend.h"
#include "store/connection.h"
#include "store/households.h"
#include "store/paths.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/sqlitebackend.h"
#include "store/theregister.h"
#include "store/users.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

namespace {

// A failed QVERIFY returns from this helper and not from its caller. The test is marked as failed,
// but its remaining lines still run.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray sqliteFileWithoutRegister() {
    const QString path = QDir::tempPath() + QStringLiteral("/huji-other.sqlite");
    QFile::remove(path);
    writeFile(path, QByteArray());
    {
        // The backend is named outright because the data rows are built before a test can skip
        // itself, so this file must come out as SQLite even when the register is on a server. The
        // block closes the connection before the bytes are read.
        store::Connection db(store::sqliteBackend(), path);
        db.run(QStringLiteral("CREATE TABLE notes (line TEXT)"));
        db.run(QStringLiteral("INSERT INTO notes VALUES ('x')"));
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

}  // namespace

// The fixture is remade round each row, as in the tests of hostile files, and the two environment
// variables are cleared with it, so a start sees just what its own test has set.
class LaunchTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

  private Q_SLOTS:
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        qunsetenv("HUJI_INITIAL_ADMIN_PASSWORD");
    }
    // Runs also after a test that failed halfway, so a password or data folder set there does not
    // reach the next start.
    void cleanup() {
        qunsetenv("HUJI_INITIAL_ADMIN_PASSWORD");
        qunsetenv("HUJI_DATA_DIR");
        fixture.reset();
    }

    void fileThatIsNotARegisterIsLeftAlone_data() {
        QTest::addColumn<QByteArray>("bytes");
        // A file left beside it under the name of the register's journal, which a start may try to roll back.
        QTest::addColumn<QByteArray>("journal");
        // The 15 letters of the name replace 15 zero bytes from offset 4 on, so the array stays
        // 2048 bytes long. That is enough to look like an Access file without being one.
        QByteArray jet(2048, '\0');
        jet.replace(4, 15, "Standard Jet DB");
        QTest::newRow("Access file") << jet << QByteArray();
        QTest::newRow("Access file with a journal's name beside it") << jet << QByteArray(4096, '\x33');
        QTest::newRow("other SQLite file") << sqliteFileWithoutRegister() << QByteArray();
        // The length 16 is given so that the zero byte ending SQLite's signature is kept. The
        // signature is right and the 4000 bytes after it are not, so a check that stops at the
        // signature would take the file for a database.
        QByteArray damaged = QByteArray("SQLite format 3\0", 16) + QByteArray(4000, '\x5a');
        QTest::newRow("damaged SQLite file") << damaged << QByteArray();
        QTest::newRow("damaged SQLite file with a journal's name beside it") << damaged << QByteArray(4096, '\x33');
        // SQLite would open this as a new database without complaint, but the program has to
        // refuse it and leave it at zero bytes.
        QTest::newRow("empty file") << QByteArray() << QByteArray();
    }

    void fileThatIsNotARegisterIsLeftAlone() {
        if (RegisterFixture::onServer()) {
            QSKIP("foreign and damaged files are the SQLite register's; the server's have their own test");
        }
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, journal);
        writeFile(store::registerPath(), bytes);
        if (!journal.isEmpty()) {
            writeFile(store::registerPath() + QStringLiteral("-journal"), journal);
        }
        QVERIFY(!launch());
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY(fixture->lastMessage().text.contains(QStringLiteral("不是本系统的户籍数据库")));
        QCOMPARE(fixture->registerBytes(), bytes);
        // Where the row brought no journal, the refused start must not leave one of its own beside
        // the file.
        if (journal.isEmpty()) {
            QVERIFY(!QFile::exists(store::registerPath() + QStringLiteral("-journal")));
        }
        QVERIFY(screen(QStringLiteral("frmdl")) == nullptr);
    }

    // A crash or power failure in the middle of a change leaves the register with that change's journal.
    void registerInterruptedInTheMiddleOfAChangeIsRolledBackAtStart() {
        if (RegisterFixture::onServer()) {
            QSKIP("a hot journal is the SQLite file's");
        }
        const QString path = store::registerPath();
        {
            // A thousand households with addresses of 100 characters spread the table over many
            // pages, so the update further down cannot fit into a small cache. One transaction
            // holds them all, and the block closes the connection before the file is copied.
            store::Connection db = store::OpenDatabase();
            db.run(QStringLiteral("BEGIN IMMEDIATE"));
            for (int i = 0; i < 1000; ++i) {
                store::HouseholdRecord h = household(QStringLiteral("1-%1").arg(i), QStringLiteral("张三"));
                h.address = QString(100, QChar(u'址'));
                store::households::insert(db, h);
            }
            db.run(QStringLiteral("COMMIT"));
        }
        const QList<QStringList> committed = fixture->rows(store::RegisterTable::Households);
        // The interrupted change is made on a second copy, so the ROLLBACK that ends it below
        // cannot mend the register under test.
        const QString interrupted = QDir::tempPath() + QStringLiteral("/huji-interrupted.mdb");
        QFile::remove(interrupted);
        QVERIFY(QFile::copy(path, interrupted));
        {
            // The change writes pages into the file before it ends; the copies are what a crash leaves.
            store::Connection db(interrupted);
            // A cache of two pages forces changed pages out into the file while the update is
            // still running. Without that the copied file might hold just the old state, and the
            // rollback at the start would have nothing to prove.
            db.run(QStringLiteral("PRAGMA cache_size=2"));
            db.run(QStringLiteral("BEGIN IMMEDIATE"));
            db.run(QStringLiteral("UPDATE 户口表 SET 住址 = '改'"));
            QVERIFY(QFile::exists(interrupted + QStringLiteral("-journal")));
            // QFile::copy does not overwrite, so the old register has to go first. File and
            // journal are then both copied before ROLLBACK, which would restore the one and remove
            // the other.
            QFile::remove(path);
            QVERIFY(QFile::copy(interrupted, path));
            QVERIFY(QFile::copy(interrupted + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
            db.run(QStringLiteral("ROLLBACK"));
        }
        QFile::remove(interrupted);

        QVERIFY(launch());
        QVERIFY2(fixture->messages().isEmpty(), qPrintable(fixture->lastMessage().text));
        QVERIFY(screen(QStringLiteral("frmdl")) != nullptr);
        // The journal disappears once it has been played back, and the rows below must equal those
        // committed before the interrupted update.
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
        QCOMPARE(fixture->rows(store::RegisterTable::Households), committed);
    }

    void directoryInPlaceOfTheRegisterIsRefused() {
        if (RegisterFixture::onServer()) {
            QSKIP("a folder in the file's place is the SQLite register's");
        }
        QFile::remove(store::registerPath());
        QVERIFY(QDir().mkpath(store::registerPath()));
        QVERIFY(!launch());
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY(screen(QStringLiteral("frmdl")) == nullptr);
    }

    void qtsOwnDialogsSpeakChinese() {
        QVERIFY(launch());
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        // translate() returns its source text when no translation is loaded, so getting the
        // English back means the catalogue is missing here and says nothing about the program.
        const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
        if (lookIn == QLatin1String("Look in:")) {
            QSKIP("Qt's translations are not installed here");
        }
        QVERIFY(lookIn.contains(QChar(0x67e5)));  // 查找范围
    }

    void existingRegisterShowsTheLogin() {
        QVERIFY(launch());
        QWidget* login = screen(QStringLiteral("frmdl"));
        QVERIFY(login != nullptr);
        QVERIFY(login->isVisible());
        QVERIFY(fixture->messages().isEmpty());
    }

    void installedProgramNamesItsRegisterOnceAtTheLogin_data() {
        QTest::addColumn<bool>("registerThere");
        QTest::newRow("first start makes the register there") << false;
        QTest::newRow("register already there") << true;
    }

    // Installed, the program cannot write its own folder and works on the register of the shared folder.
    void installedProgramNamesItsRegisterOnceAtTheLogin() {
        if (RegisterFixture::onServer()) {
            QSKIP("the shared folder holds the SQLite register's file; a server's register is named by its settings");
        }
        QFETCH(bool, registerThere);
        // Bytes and path are taken while the register beside the program is still the current one;
        // after the change of directory below, registerPath() is expected to lead to the shared
        // folder.
        const QByteArray besideBefore = fixture->registerBytes();
        const QString beside = store::registerPath();
        QTemporaryDir shared;
        const QString sharedRegister = shared.path() + QStringLiteral("/db.mdb");
        // The settings go along with the register, so the second row starts on a complete folder.
        // In the first row the folder is empty and the start has to make both files.
        if (registerThere) {
            QVERIFY(QFile::copy(beside, sharedRegister));
            QVERIFY(QFile::copy(store::settingsPath(), shared.path() + QStringLiteral("/huji.ini")));
        }
        qputenv("HUJI_DATA_DIR", shared.path().toUtf8());
        qputenv("HUJI_INITIAL_ADMIN_PASSWORD", kAdminPassword.toUtf8());
        store::setProgramDirectory(fixture->programDirectory(), false);
        // This umask takes write permission from group and others on new files. The group's write
        // bit checked at the end can therefore be there only if the program sets it itself.
        const mode_t umaskBefore = ::umask(S_IWGRP | S_IWOTH);
        // A failed check returns from the test at once, so the guard, and not a last line, puts
        // the old umask back.
        const auto restoreUmask = qScopeGuard([&] { ::umask(umaskBefore); });

        QVERIFY(launch());
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("本次打开的户籍数据库：\n") + sharedRegister);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        QWidget* login = screen(QStringLiteral("frmdl"));
        QVERIFY(login != nullptr);
        QVERIFY(type(login, QStringLiteral("Text1"), QStringLiteral("admin")));
        QVERIFY(type(login, QStringLiteral("Text2"), kAdminPassword));
        QVERIFY(click(login, QStringLiteral("Commok")));
        QVERIFY(screen(QStringLiteral("frmver")) != nullptr);
        // Still the one message from the start: logging in must not name the register a second
        // time.
        QCOMPARE(fixture->messages().size(), 1);

        store::verifyRegister(sharedRegister);
        QVERIFY(QFile::exists(shared.path() + QStringLiteral("/huji.ini")));
        // Read through the path saved at the beginning, to show that the register beside the
        // program was left as it was while the shared one was in use.
        QFile besideFile(beside);
        QVERIFY(besideFile.open(QIODevice::ReadOnly));
        QCOMPARE(besideFile.readAll(), besideBefore);
        if (!registerThere) {
            // Every operator of the folder's group writes the register; nobody else reads it.
            const QFile::Permissions made = QFile::permissions(sharedRegister);
            QVERIFY(made.testFlag(QFile::ReadGroup) && made.testFlag(QFile::WriteGroup));
            QVERIFY(!made.testFlag(QFile::ReadOther) && !made.testFlag(QFile::WriteOther));
        }
    }

    void firstStartTakesThePasswordFromTheEnvironment() {
        fixture->removeRegister();
        fixture->removeSettings();
        // Chinese characters, a space and a quote in one password: it matches below only if the
        // UTF-8 is decoded properly and the quote does no harm on its way into the database.
        qputenv("HUJI_INITIAL_ADMIN_PASSWORD", QStringLiteral("安装口令 x'1").toUtf8());
        QVERIFY(launch());
        QVERIFY(fixture->messages().isEmpty());
        store::verifyRegister(store::registerLocation());
        const auto users = fixture->rows(store::RegisterTable::Users);
        QCOMPARE(users.size(), 1);
        QCOMPARE(users[0][0], QStringLiteral("admin"));
        store::Connection db = store::OpenDatabase();
        QVERIFY(store::users::passwordMatches(db, QStringLiteral("admin"), QStringLiteral("安装口令 x'1")));
        // The settings keep a hash of the initial password, and the file is then searched to show
        // that the password itself was not written there.
        QVERIFY(store::initialAdminPasswordHash().has_value());
        QFile ini(store::settingsPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!QString::fromUtf8(ini.readAll()).contains(QStringLiteral("安装口令")));
        // A finished start must leave no file under this second name beside the register.
        QVERIFY(!QFile::exists(store::registerPath() + QStringLiteral(".new")));
        // Nothing the program starts later (a viewer, the print service's tools) inherits it.
        QVERIFY(!qEnvironmentVariableIsSet("HUJI_INITIAL_ADMIN_PASSWORD"));
    }

    // Installed, the register is the workstation's: the first operator to start is not asked for
    // admin's password but told what the administrator runs.
    void installedProgramLeavesTheInitialPasswordToTheAdministrator() {
        fixture->removeRegister();
        // The current data folder is read and fixed in the environment before the program
        // directory is set anew, so the installed program looks for its register in the place the
        // fixture emptied.
        qputenv("HUJI_DATA_DIR", store::dataDirectory().toUtf8());
        store::setProgramDirectory(fixture->programDirectory(), false);
        const mode_t umaskBefore = ::umask(S_IWGRP | S_IWOTH);
        const auto restoreUmask = qScopeGuard([&] { ::umask(umaskBefore); });
        // Should the dialog come after all, this answers it; it goes with the test.
        bool asked = false;
        QTimer answer;
        answer.setSingleShot(true);
        connect(&answer, &QTimer::timeout, [&] {
            if (auto* dialog = screen(QStringLiteral("frmfirstrun"))) {
                asked = true;
                QVERIFY(click(dialog, QStringLiteral("Commcancel")));
            }
        });
        // At zero delay the timer fires as soon as an event loop runs. If launch() opens no
        // dialog, the callback does not run inside one, and asked stays false as the test demands.
        answer.start(0);
        QVERIFY(!launch());
        QVERIFY(!asked);
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QCOMPARE(fixture->lastMessage().text,
                 QStringLiteral("户籍数据库尚未建立。请系统管理员以 root 身份运行：\n"
                                "sudo HUJI_INITIAL_ADMIN_PASSWORD='初始密码' huji --initialize\n"
                                "（或见 README）"));
        QVERIFY(!fixture->registerExists());
        QVERIFY(screen(QStringLiteral("frmdl")) == nullptr);
    }

    // Without the environment's password the first start asks for it twice; the two must agree.
    void firstStartAsksForThePasswordTwice() {
        fixture->removeRegister();
        fixture->removeSettings();
        // The dialog's reactions are gathered here and compared in one go after launch() returns,
        // which shows both what happened and in what order.
        QStringList steps;
        const auto answer = [&] {
            QWidget* dialog = screen(QStringLiteral("frmfirstrun"));
            if (dialog == nullptr) {
                steps << QStringLiteral("no dialog");
                return;
            }
            // Push buttons in a Qt dialog answer Enter by default, which could send the form off
            // or give it up from within a password box. A button that still does so adds a step
            // and breaks the comparison below.
            for (const char* button : {"Commok", "Commcancel"}) {
                if (control<QPushButton>(dialog, QLatin1String(button))->autoDefault()) {
                    steps << QStringLiteral("%1 answers Enter").arg(QLatin1String(button));
                }
            }
            QVERIFY(click(dialog, QStringLiteral("Commok")));
            steps << fixture->lastMessage().text;
            QVERIFY(type(dialog, QStringLiteral("Text1"), QStringLiteral("装机口令")));
            // The two entries differ in the last character, 今 for 令, which is easy to miss by eye
            // and must still be refused.
            QVERIFY(type(dialog, QStringLiteral("Text2"), QStringLiteral("装机口今")));
            QVERIFY(click(dialog, QStringLiteral("Commok")));
            // After the mismatch the cursor must stand in the second box, and that box must be
            // empty.
            steps << fixture->lastMessage().text << focusedControl(dialog) << text(dialog, QStringLiteral("Text2"));
            // Just the second box is typed again, so the password is accepted only if the first
            // box kept its text.
            QVERIFY(type(dialog, QStringLiteral("Text2"), QStringLiteral("装机口令")));
            QVERIFY(click(dialog, QStringLiteral("Commok")));
        };
        QTimer::singleShot(0, answer);
        QVERIFY(launch());
        // Four steps: the warning about the empty form, the one about the mismatch, the focused
        // box and its empty text. A button that answers Enter, or a missing dialog, would show up
        // as an extra or different entry.
        QCOMPARE(steps,
                 (QStringList{QStringLiteral("请输入初始密码"), QStringLiteral("两次输入的密码不一致，请重新输入"),
                              QStringLiteral("Text2"), QString()}));
        // Both messages come from the refused attempts; the successful one and the login after it
        // add none.
        QCOMPARE(fixture->messages().size(), 2);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        store::Connection db = store::OpenDatabase();
        QVERIFY(store::users::passwordMatches(db, QStringLiteral("admin"), QStringLiteral("装机口令")));
        QVERIFY(store::initialAdminPasswordHash().has_value());
        QVERIFY(screen(QStringLiteral("frmdl")) != nullptr);
    }

    void firstStartGivenUpCreatesNothing() {
        fixture->removeRegister();
        // Set before launch(), which does not return until the dialog is closed. Cancelling must
        // make launch() return false with no register on disk and no login shown.
        QTimer::singleShot(0, [] {
            QWidget* dialog = screen(QStringLiteral("frmfirstrun"));
            QVERIFY(dialog != nullptr);
            QVERIFY(click(dialog, QStringLiteral("Commcancel")));
        });
        QVERIFY(!launch());
        QVERIFY(!fixture->registerExists());
        QVERIFY(screen(QStringLiteral("frmdl")) == nullptr);
    }

    void unusableEnvironmentPasswordCreatesNothing() {
        fixture->removeRegister();
        // 21 letters are one more than the 20 characters the password box keeps. No timer is set
        // to answer a dialog here, so the start has to refuse the password with a warning and not
        // fall back on asking for one.
        qputenv("HUJI_INITIAL_ADMIN_PASSWORD", QByteArray(21, 'a'));
        QVERIFY(!launch());
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY(!fixture->registerExists());
    }
};

HUJI_TEST_MAIN(LaunchTest)
#include "tst_launch.moc"
