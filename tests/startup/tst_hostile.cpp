/*
 * Checks how the program treats a register or journal that something else has left on disk, and
 * how the boxes, the store and the labels treat unusual text. The helpers build databases and
 * journals in temporary folders and hand them on as bytes. A data row carries those bytes; the
 * test writes them to the register's path, calls launch(), and looks at the messages, the login
 * screen and what is left on disk. The fixture is remade for each row and records messages and
 * questions. Tests that depend on the SQLite file skip themselves when the register is on a
 * server.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>

#include "app/launch.h"
#include "query/queryscenes.h"
#include "shell/characterlimit.h"
#include "store/connection.h"
#include "store/errors.h"
#include "store/passwords.h"
#include "store/paths.h"
#include "store/schema.h"
#include "store/users.h"
#include "support/fixture.h"
#include "support/journals.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using namespace huji::test::queryscenes;
using huji::store::StoreError;

// Files an attacker or an unlucky office may leave as the register, and text typed into the boxes.
namespace {

// A file that cannot be opened gives the same empty array as a file of zero bytes. A caller that
// must tell the two apart also asks QFile::exists, as the test of refused files does for the
// journal.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whatever lay at the path is replaced whole. An empty array leaves a file of zero bytes, which
// SQLite takes for a new, empty database.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
}

// The fixed seed gives the same bytes in every run, so a failing row can be repeated. A shorter
// result is the beginning of a longer one, since each call starts the sequence anew.
QByteArray randomBytes(qsizetype size) {
    QRandomGenerator draw(20261222);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(draw.bounded(256));
    }
    return bytes;
}

// SQLite finds a rollback journal by its name alone, the database's path with this ending, so
// bytes put there are considered the next time the register is opened.
QString journalOf(const QString& path) {
    return path + QStringLiteral("-journal");
}

// A fresh register of the program with the statements run on it: its bytes.
QByteArray registerWith(const QStringList& statements) {
    // The folder goes when the function returns, so the register is handed on as bytes and not as
    // a path.
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("db.mdb"));
    // Hashed on the first call and kept, so the registers built in one run carry the same admin
    // hash and differ by their statements.
    static const QString hash = store::hashPassword(kAdminPassword);
    store::createRegister(path, hash);
    {
        // The inner block closes the connection before the file is read, so the bytes are those of
        // a finished file with no transaction open.
        store::Connection db(path);
        for (const QString& statement : statements) {
            db.run(statement);
        }
    }
    return bytesOf(path);
}

// The hot journal another database leaves when the power fails in the middle of a change.
QByteArray hotJournalOfAnotherDatabase() {
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("other.db"));
    writeFile(path, QByteArray());
    store::Connection db(path);
    db.run(QStringLiteral("CREATE TABLE notes (line TEXT)"));
    db.run(QStringLiteral("BEGIN"));
    // 500 lines of 200 characters, at 3 bytes each in UTF-8, come to about 300 kB. An update of
    // the whole table then touches far more pages than the small cache set below can hold.
    for (int i = 0; i < 500; ++i) {
        db.run(QStringLiteral("INSERT INTO notes VALUES (?)"), {QString(200, QChar(u'记'))});
    }
    db.run(QStringLiteral("COMMIT"));
    // With room for two pages, SQLite has to write changed pages into the file before the change
    // ends, and the journal that undoes them must be on disk first, with its header filled in.
    // Under a roomy cache, the journal read below could still lack that header and would not be
    // hot.
    db.run(QStringLiteral("PRAGMA cache_size=2"));
    db.run(QStringLiteral("BEGIN"));
    db.run(QStringLiteral("UPDATE notes SET line = 'x'"));
    // Read while the change is still open, because ROLLBACK finishes it and takes the journal
    // away.
    const QByteArray journal = bytesOf(journalOf(path));
    db.run(QStringLiteral("ROLLBACK"));
    return journal;
}

// The journal an earlier copy of the register left: played into the register, it would bring back
// the copy's pages, and the households registered since would vanish from a sound-looking register.
CutShort journalOfAnEarlierCopy() {
    // The change is cut short on the earlier bytes, so its journal holds pages of that state. The
    // register then moves on by three households, L-0 to L-2, and the result pairs the later file
    // with the earlier journal.
    const QByteArray earlier = registerWith({});
    const CutShort copy = cutShortChange(earlier, {QStringLiteral("UPDATE 用户表 SET 密码 = 'y'")});
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("db.mdb"));
    writeFile(path, earlier);
    {
        store::Connection db(path);
        for (int i = 0; i < 3; ++i) {
            db.run(QStringLiteral("INSERT INTO 户口表 (户号, 户主姓名) VALUES (?, '某')"),
                   {QStringLiteral("L-%1").arg(i)});
        }
    }
    return {bytesOf(path), copy.journal};
}

// Qt's guess at rich text says yes to this string, so a label left at its default format would
// render the tags instead of showing them.
const QString kMarkup = QStringLiteral("<b>x</b><img src=x>");

}  // namespace

// A slot ending in _data fills the table of rows for the test of the same name, and init() and
// cleanup() run round each row. The fixture is the state the tests share; remaking it keeps a
// register that one row replaced, locked or removed from reaching the next.
class HostileTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

    // A household and its head made of markup, as a hostile clerk might have typed them.
    void seedMarkupRecord() {
        // A household number is typed in two parts that a dash joins: <b> and 1 in the boxes find
        // <b>-1. The person below must carry the same number to belong to this household.
        store::HouseholdRecord h = household(QStringLiteral("<b>-1"), kMarkup);
        h.address = kMarkup;
        h.moveInFrom = kMarkup;
        store::PersonRecord p = person(QStringLiteral("<i>1</i>"), kMarkup, QStringLiteral("<b>-1"));
        // The pointers lead into p itself, so the fields have to be filled before p is put into
        // the list given to seedHousehold.
        for (QString* value :
             {&p.birthPlace, &p.ethnicGroup, &p.nativePlace, &p.employer, &p.occupation, &p.moveInFrom, &p.education}) {
            *value = kMarkup;
        }
        fixture->seedHousehold(h, {p});
    }

  private Q_SLOTS:
    void initTestCase() { installScreens(); }
    void init() { fixture = std::make_unique<RegisterFixture>(); }
    void cleanup() { fixture.reset(); }

    void hostileFileIsRefusedAndLeftAsItWas_data() {
        // The file goes to the register's path, the journal beside it unless it is empty, and the
        // message is a part of the warning that must appear.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<QString>("message");
        const QByteArray foreignJournal = hotJournalOfAnotherDatabase();
        // The trigger does nothing until a person is added, and then empties the accounts. The
        // start itself must therefore refuse the file and name the trigger, while the accounts are
        // still there.
        QTest::newRow("trigger that empties the accounts")
            << registerWith(
                   {QStringLiteral("CREATE TRIGGER 清空用户 AFTER INSERT ON 人口表 BEGIN DELETE FROM 用户表; END")})
            << QByteArray() << QStringLiteral("中有本系统没有建立的触发器“清空用户”");
        // The view offers sixteen columns under the names a query on persons would use, twelve of
        // them filled from 户别. A check that looked for the column names alone would let it pass,
        // so the kind of object has to count.
        QTest::newRow("view in place of a table")
            << registerWith(
                   {QStringLiteral("DROP TABLE 人口表"),
                    QStringLiteral("CREATE VIEW 人口表 AS SELECT 户别 AS 姓名, 户别 AS 身份证号, 户别 AS 与户主关系, "
                                   "户别 AS 性别, 户别 AS 出生地, 户别 AS 民族, 户别 AS 籍贯, 户别 AS 出生日期, "
                                   "户别 AS 文化程度, 户别 AS 婚姻状况, 户别 AS 工作单位, 户别 AS 职业, 户号, "
                                   "迁入日期, 何地迁入, 是否已迁出 FROM 户口表")})
            << QByteArray() << QStringLiteral("中有本系统没有建立的视图“人口表”");
        QTest::newRow("view beside the tables")
            << registerWith({QStringLiteral("CREATE VIEW 名单 AS SELECT * FROM 用户表")}) << QByteArray()
            << QStringLiteral("中有本系统没有建立的视图“名单”");
        QTest::newRow("table beside the tables") << registerWith({QStringLiteral("CREATE TABLE 备注 (内容 TEXT)")})
                                                 << QByteArray() << QStringLiteral("中有本系统没有建立的表“备注”");
        // Neither half is usable here, and the warning must say that both were left alone. Opening
        // the pair with SQLite could already play or delete the journal.
        QTest::newRow("random bytes with another database's hot journal")
            << randomBytes(65536) << foreignJournal
            << QStringLiteral("不是本系统的户籍数据库（格式不对或已损坏），程序没有改动它，也没有改动它旁边的日志文件");
        // The register is sound and the journal is well formed, but played into it, the journal
        // would put pages of the notes table over the register's own. The expected words point at
        // the journal beside the file.
        QTest::newRow("register with another database's hot journal")
            << registerWith({}) << foreignJournal << QStringLiteral("旁边的日志文件");
        const CutShort earlierCopy = journalOfAnEarlierCopy();
        QTest::newRow("register with the hot journal of an earlier copy of itself")
            << earlierCopy.file << earlierCopy.journal << QStringLiteral("旁边的日志文件");
    }

    // A journal SQLite will not play (one a crash cut off before its header was written, or bytes
    // that are no journal) is no evidence against the register; the register's own hot journal is
    // played, however the file lies until then. Either way the office gets to the login.
    void registerWithItsJournalOpens_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("journal");
        // One household with a number and a head but no address. Whatever the journal beside it,
        // the test expects to find this state after the start.
        const QByteArray plain =
            registerWith({QStringLiteral("INSERT INTO 户口表 (户号, 户主姓名) VALUES ('J-1', '某')")});
        QTest::newRow("journal begun, header not yet written") << plain << QByteArray(4096 + 512, '\0');
        QTest::newRow("journal of random bytes") << plain << randomBytes(8192);
        QTest::newRow("empty journal") << plain << QByteArray();
        // The file is taken in the middle of the update, so it may already hold the new address 改;
        // playing its journal has to bring the empty one back.
        const CutShort update = cutShortChange(plain, {QStringLiteral("UPDATE 户口表 SET 住址 = '改'")});
        QTest::newRow("own journal of an update cut short") << update.file << update.journal;
        // Before its journal is played, this file may show a table the program did not make, which
        // is grounds for refusal in the test of hostile files. The register has to be judged by
        // its state after the rollback.
        const CutShort table = cutShortChange(plain, {QStringLiteral("CREATE TABLE 备注 (内容 TEXT)")});
        QTest::newRow("own journal of a new table cut short") << table.file << table.journal;
    }

    void registerWithItsJournalOpens() {
        if (RegisterFixture::onServer()) {
            QSKIP("journals are the SQLite register's");
        }
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, journal);
        const QString path = store::registerPath();
        writeFile(path, file);
        // Written even when empty: the row with the empty journal needs a journal file of zero
        // bytes, which is not the same as having none.
        writeFile(journalOf(path), journal);
        QVERIFY2(launch(), qPrintable(fixture->lastMessage().text));
        QVERIFY2(fixture->messages().isEmpty(), qPrintable(fixture->lastMessage().text));
        QVERIFY(screen(QStringLiteral("frmdl")) != nullptr);
        const QList<QStringList> households = fixture->rows(store::RegisterTable::Households);
        // Column 2 holds the number J-1 from the row's INSERT; column 3 was given no value there
        // and must read back empty, also after an update that was cut short.
        QCOMPARE(households.size(), 1);
        QCOMPARE(households[0][2], QStringLiteral("J-1"));
        QCOMPARE(households[0][3], QString());
        QCOMPARE(fixture->rows(store::RegisterTable::Users).size(), 1);
    }

    void hostileFileIsRefusedAndLeftAsItWas() {
        if (RegisterFixture::onServer()) {
            QSKIP("hostile files are the SQLite register's; a server's foreign tables have their own test");
        }
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, journal);
        QFETCH(QString, message);
        const QString path = store::registerPath();
        writeFile(path, file);
        // The file is made just for rows that bring a journal, so that in the others the checks
        // below can notice one the start left behind.
        if (!journal.isEmpty()) {
            writeFile(journalOf(path), journal);
        }
        QVERIFY(!launch());
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY2(fixture->lastMessage().text.contains(message), qPrintable(fixture->lastMessage().text));
        QCOMPARE(bytesOf(path), file);
        // Existence is compared apart from the bytes, because bytesOf gives an empty array for a
        // missing file and for an empty one alike.
        QCOMPARE(QFile::exists(journalOf(path)), !journal.isEmpty());
        QCOMPARE(bytesOf(journalOf(path)), journal);
        QVERIFY(screen(QStringLiteral("frmdl")) == nullptr);
    }

    // A named pipe where the register lies would block the first read for ever: it is refused at once.
    void namedPipeAsTheRegisterIsRefused() {
        if (RegisterFixture::onServer()) {
            QSKIP("the register file is the SQLite register's");
        }
        const QString path = store::registerPath();
        // The fixture's register has to go first, since mkfifo fails when something already lies
        // at the path. The pipe's contents are not compared afterwards: opening a pipe that nobody
        // writes to would block the test itself.
        QVERIFY(QFile::remove(path));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QVERIFY(!launch());
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY2(fixture->lastMessage().text.contains(QStringLiteral("不是普通文件")),
                 qPrintable(fixture->lastMessage().text));
        QVERIFY(screen(QStringLiteral("frmdl")) == nullptr);
    }

    void busyRegisterAtStartOffersToTryAgain_data() {
        QTest::addColumn<bool>("tryAgain");
        QTest::newRow("the other program lets go, the operator tries again") << true;
        QTest::newRow("the operator gives up") << false;
    }

    void busyRegisterAtStartOffersToTryAgain() {
        if (RegisterFixture::onServer()) {
            QSKIP("a register held by another program is the SQLite file's lock");
        }
        QFETCH(bool, tryAgain);
        const QByteArray before = fixture->registerBytes();
        // Held in an optional so that the answer to the question can close this connection, and
        // with it the lock, while launch() is still waiting.
        std::optional<store::Connection> other(store::OpenDatabase());
        // An exclusive transaction keeps other connections from reading as well as writing, so the
        // start fails at its first look into the register.
        other->run(QStringLiteral("BEGIN EXCLUSIVE"));
        // The lock is dropped before the answer is returned, so the retry finds the register free.
        // When the operator gives up it stays held, and launch() has to return false without
        // another attempt.
        fixture->answerQuestion([&] {
            if (tryAgain) {
                other.reset();
            }
            return tryAgain;
        });
        QCOMPARE(launch(), tryAgain);
        QVERIFY(fixture->messages().isEmpty());
        QCOMPARE(fixture->questions().size(), 1);
        QCOMPARE(fixture->questions()[0].title, QStringLiteral("警告"));
        QCOMPARE(fixture->questions()[0].first, QStringLiteral("重试"));
        QCOMPARE(fixture->questions()[0].second, QStringLiteral("退出"));
        QVERIFY2(fixture->questions()[0].text.contains(QStringLiteral("数据库文件正被占用，请稍后再试")),
                 qPrintable(fixture->questions()[0].text));
        // A busy file must not be reported as a foreign one, or the office might set aside a sound
        // register.
        QVERIFY(!fixture->questions()[0].text.contains(QStringLiteral("不是本系统")));
        QCOMPARE(screen(QStringLiteral("frmdl")) != nullptr, tryAgain);
        // Ends the other transaction before the bytes are compared; after a retry the optional is
        // already empty and this does nothing.
        other.reset();
        QCOMPARE(fixture->registerBytes(), before);
    }

    // A backup put back as the register is checked as the register is at start-up.
    void backupPutBackAsTheRegisterIsChecked() {
        if (RegisterFixture::onServer()) {
            QSKIP("a file put back over the register is the SQLite register's way");
        }
        const QString source = fixture->programDirectory() + QStringLiteral("/backup.mdb");
        writeFile(source, registerWith({QStringLiteral(
                              "CREATE TRIGGER 清空用户 AFTER INSERT ON 人口表 BEGIN DELETE FROM 用户表; END")}));
        // Taken before the login, so that the comparison at the end covers the whole visit to the
        // backup screen.
        const QByteArray before = fixture->registerBytes();
        fixture->login();
        QWidget* backup = nullptr;
        QVERIFY(triggerAction(QStringLiteral("backupdb")));
        QVERIFY((backup = screen(QStringLiteral("frmbackup"))) != nullptr);
        // The answers for the file dialogs are laid ready before the clicks that open them, first
        // the source and then the register as the target. The refusal is expected after the third
        // button.
        fixture->answerOpenFile(source);
        if (RegisterFixture::onServer()) {
            fixture->answerQuestion(false);
        }
        QVERIFY(click(backup, QStringLiteral("Command1")));
        fixture->answerSaveFile(store::registerPath());
        QVERIFY(click(backup, QStringLiteral("Command2")));
        QVERIFY(click(backup, QStringLiteral("Command3")));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY2(fixture->lastMessage().text.contains(QStringLiteral("触发器“清空用户”")),
                 qPrintable(fixture->lastMessage().text));
        QCOMPARE(fixture->registerBytes(), before);
    }

    void connectionsRunNoSchemaCodeOfTheFile() {
        if (RegisterFixture::onServer()) {
            QSKIP("the schema code a file could carry is SQLite's");
        }
        store::Connection db = store::OpenDatabase();
        // At 0, SQLite refuses to call from a view or trigger those functions and virtual tables
        // that are not marked harmless for such use.
        QSqlQuery trusted = db.run(QStringLiteral("PRAGMA trusted_schema"));
        QVERIFY(trusted.next());
        QCOMPARE(trusted.value(0).toInt(), 0);
        // Defensive: the catalogue cannot be written as data, even when asked for.
        db.run(QStringLiteral("PRAGMA writable_schema=ON"));
        // Setting sql to itself would alter nothing even if it went through, so the exception is
        // the whole point of the statement.
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 db.run(QStringLiteral("UPDATE sqlite_master SET sql = sql WHERE type = 'table'")));
    }

    // What the operator types or pastes into a box, and what the box keeps: whole characters only,
    // counted as the operator sees them.
    void boxKeepsWholeCharactersUpToItsLimit_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        // Each of these characters takes two UTF-16 units, so 21 of them are 42 units long and
        // left(40) keeps exactly 20. A box that counted units would stop at 10.
        QString twentyOne;
        for (int i = 0; i < 21; ++i) {
            twentyOne += QStringLiteral("𠀀");
        }
        const QString twenty = twentyOne.left(40);
        const QString password = QStringLiteral("abcdefghijklmnopqrs");
        // The limit here is three code points: the face, the thumb and its skin tone fill it with
        // six UTF-16 units, and x is the fourth. The skin tone counts by itself although it is
        // drawn as part of the thumb.
        QTest::newRow("prefix of emoji typed")
            << "ruhome"
            << "frmhome"
            << "Text5" << false << QStringLiteral("😀👍🏽x") << QStringLiteral("😀👍🏽");
        QTest::newRow("prefix of emoji pasted")
            << "ruhome"
            << "frmhome"
            << "Text5" << true << QStringLiteral("😀👍🏽x") << QStringLiteral("😀👍🏽");
        QTest::newRow("emoji over the limit after letters")
            << "ruhome"
            << "frmhome"
            << "Text5" << false << QStringLiteral("ab😀😀") << QStringLiteral("ab😀");
        QTest::newRow("head of Extension B characters") << "ruhome"
                                                        << "frmhome"
                                                        << "Text1" << false << twentyOne << twenty;
        // The lone first half of a surrogate pair is dropped, and the sound characters on both
        // sides of it stay.
        QTest::newRow("half a character pasted")
            << "ruhome"
            << "frmhome"
            << "Text2" << true << QStringLiteral("北京\xD83D路") << QStringLiteral("北京路");
        // The server's text holds no NUL, and no register text needs a control character.
        QTest::newRow("NUL pasted into an address")
            << "ruhome"
            << "frmhome"
            << "Text2" << true << QStringLiteral("北京") + QChar(u'\0') + QStringLiteral("路")
            << QStringLiteral("北京路");
        QTest::newRow("tab, carriage return and escape pasted into a name")
            << "ruhome"
            << "frmhome"
            << "Text1" << true << QStringLiteral("张\t三\r\n\x1b") << QStringLiteral("张三");
        QTest::newRow("NUL typed into an identity card number")
            << "rxinxi"
            << "frmcxp"
            << "Text1" << false << QStringLiteral("1101") + QChar(u'\0') + QStringLiteral("X")
            << QStringLiteral("1101X");
        // 19 letters and the emoji make 20 characters in 21 units. The emoji must be kept whole
        // and x, the twenty-first character, dropped.
        QTest::newRow("password of 19 letters and an emoji")
            << "adduser"
            << "frmzj"
            << "Text2" << false << password + QStringLiteral("😀x") << password + QStringLiteral("😀");
        // 21 digits and one emoji fill this box's 22 characters; the second emoji is left out
        // whole, not cut in half.
        QTest::newRow("identity card number pasted")
            << "rxinxi"
            << "frmcxp"
            << "Text1" << true << QString(21, QChar(u'1')) + QStringLiteral("😀😀")
            << QString(21, QChar(u'1')) + QStringLiteral("😀");
    }

    void boxKeepsWholeCharactersUpToItsLimit() {
        QFETCH(QString, entry);
        QFETCH(QString, screenName);
        QFETCH(QString, box);
        QFETCH(bool, pasted);
        QFETCH(QString, input);
        QFETCH(QString, shown);
        fixture->login();
        QVERIFY(triggerAction(entry));
        QWidget* w = screen(screenName);
        QVERIFY(w != nullptr);
        if (pasted) {
            // insert() hands over the text in one piece, as a paste does, while type() stands for
            // the keyboard. The box must come to the same result by both ways.
            auto* edit = control<QLineEdit>(w, box);
            edit->clear();
            edit->insert(input);
        } else {
            QVERIFY(type(w, box, input));
        }
        QCOMPARE(text(w, box), shown);
        // Rejects a lone surrogate, such as a cut through the middle of a pair would leave.
        QVERIFY(text(w, box).isValidUtf16());
    }

    // Typed at the limit and saved: the register holds what the box shows, and the password that
    // was typed opens the account, no other.
    void textAtTheLimitIsStoredAsShown() {
        enterScene(*fixture);
        QWidget* record = openPersonRecord(kMemberId);
        QVERIFY(record != nullptr);
        QString name;
        for (int i = 0; i < 21; ++i) {
            name += QStringLiteral("𠀀");
        }
        QVERIFY(type(record, QStringLiteral("Text9"), name));
        QVERIFY(type(record, QStringLiteral("Text5"), QStringLiteral("教师😀")));
        QVERIFY(click(record, QStringLiteral("Command2")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("人口信息修改成功"));
        const auto row = onlyRow(*fixture, store::RegisterTable::Persons, QStringLiteral("身份证号"), kMemberId);
        // Of the 21 characters typed, the register must hold the first 20, which are 40 units.
        QCOMPARE(row.value(QStringLiteral("姓名")), name.left(40));
        QCOMPARE(row.value(QStringLiteral("职业")), QStringLiteral("教师😀"));

        const QString password = QStringLiteral("abcdefghijklmnopqrs😀");
        QVERIFY(triggerAction(QStringLiteral("adduser")));
        QWidget* adding = screen(QStringLiteral("frmzj"));
        QVERIFY(adding != nullptr);
        QVERIFY(type(adding, QStringLiteral("Text1"), QStringLiteral("li")));
        // The x is the twenty-first character and falls off in both boxes, so the two entries
        // still agree and the account is made with the 20 characters shown.
        QVERIFY(type(adding, QStringLiteral("Text2"), password + QStringLiteral("x")));
        QVERIFY(type(adding, QStringLiteral("Text3"), password + QStringLiteral("x")));
        QVERIFY(click(adding, QStringLiteral("Commok")));
        store::Connection db = store::OpenDatabase();
        QVERIFY(store::users::passwordMatches(db, QStringLiteral("li"), password));
        // A question mark is what a conversion to a narrower character set leaves in place of the
        // emoji. If the password passed through one before hashing, this wrong password would
        // match too.
        QVERIFY(!store::users::passwordMatches(db, QStringLiteral("li"), QStringLiteral("abcdefghijklmnopqrs?")));
    }

    // A lone surrogate has no valid UTF-8 form. It is tried in the name and then in the password,
    // and the file must be the same to the byte after both refusals.
    void illFormedTextNeverReachesTheRegister() {
        store::Connection db = store::OpenDatabase();
        const QByteArray before = fixture->registerBytes();
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 store::users::insert(db, QStringLiteral("li\xD83D"), QStringLiteral("pw")));
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 store::users::insert(db, QStringLiteral("li"), QStringLiteral("pw\xD83D")));
        QCOMPARE(fixture->registerBytes(), before);
    }

    // Every way a record made of markup is shown: every label shows it as written.
    void recordOfMarkupIsShownAsWritten_data() {
        QTest::addColumn<QString>("way");
        // These names are the keys of the table of functions in the test below, so a new way needs
        // an entry in both places under the same name.
        for (const char* way :
             {"household sheet", "person sheet", "household record", "person record", "household of a new person"}) {
            QTest::newRow(way) << QString::fromLatin1(way);
        }
    }

    void recordOfMarkupIsShownAsWritten() {
        QFETCH(QString, way);
        seedMarkupRecord();
        fixture->login();
        // Each function goes to its screen as the operator would and returns the widget to
        // inspect, or null when the screen did not open. A name without an entry would give an
        // empty function, and calling that throws.
        const QHash<QString, std::function<QWidget*()>> ways = {
            {QStringLiteral("household sheet"),
             [] {
                 QWidget* w = openScreen(QStringLiteral("card"), QStringLiteral("frmprint"));
                 type(w, QStringLiteral("Text1"), QStringLiteral("<b>"));
                 type(w, QStringLiteral("Text2"), QStringLiteral("1"));
                 click(w, QStringLiteral("Command1"));
                 return screen(QStringLiteral("frmphu"));
             }},
            {QStringLiteral("person sheet"),
             [] {
                 QWidget* w = openScreen(QStringLiteral("card"), QStringLiteral("frmprint"));
                 type(w, QStringLiteral("Text3"), QStringLiteral("<i>1</i>"));
                 click(w, QStringLiteral("Command2"));
                 return screen(QStringLiteral("frmpren"));
             }},
            {QStringLiteral("household record"), [] { return openHouseholdRecord(QStringLiteral("<b>"), "1"); }},
            {QStringLiteral("person record"), [] { return openPersonRecord(QStringLiteral("<i>1</i>")); }},
            {QStringLiteral("household of a new person"),
             [] {
                 QWidget* w = openScreen(QStringLiteral("rupeople"), QStringLiteral("frmxz1"));
                 type(w, QStringLiteral("Text1"), QStringLiteral("<b>"));
                 type(w, QStringLiteral("Text2"), QStringLiteral("1"));
                 click(w, QStringLiteral("Option1"));
                 click(w, QStringLiteral("Command1"));
                 return screen(QStringLiteral("frmpeople"));
             }},
        };
        QWidget* shown = ways.value(way)();
        QVERIFY2(shown != nullptr, qPrintable(fixture->lastMessage().text));
        // Counts the labels that hold markup, so that a screen which shows none of the record
        // fails instead of passing with nothing checked.
        int showingMarkup = 0;
        QStringList rendered;
        for (QLabel* label : shown->findChildren<QLabel*>()) {
            if (label->text().contains(QLatin1Char('<'))) {
                ++showingMarkup;
                // text() returns the string as it was set, tags included, even when the label
                // renders it, so the format has to be asked for too. Qt's automatic format is not
                // enough, since it would choose rich text for this record.
                if (label->textFormat() != Qt::PlainText) {
                    rendered << label->objectName();
                }
            }
        }
        QVERIFY(showingMarkup > 0);
        QVERIFY2(rendered.isEmpty(), qPrintable(rendered.join(QLatin1Char(' '))));
    }
};

HUJI_TEST_MAIN(HostileTest)
#include "tst_hostile.moc"
