/*
 * Follows the operator log from the actions that write it to the screens that show it. Rows come
 * about in two ways: by working the screens as an operator would, or by writing them straight
 * through the store with chosen times and users. They are then read back through the store, the
 * history dialog frmlishi or the viewer frmrizhi with its filters, paging and CSV export. Each
 * test has its own seeded register, and the fixture's clock fixes the times that the expected rows
 * contain.
 */
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include "app/launch.h"
#include "query/queryscenes.h"
#include "shell/frmdl.h"
#include "shell/session.h"
#include "store/connection.h"
#include "store/oplog.h"
#include "store/passwords.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using namespace huji::test::queryscenes;
namespace kinds = huji::store::oplog::kinds;

namespace {

// The store hands rows out newest first; reversing them makes index 0 the oldest, which the checks
// on log[0] and log[1] rely on.
QList<store::oplog::Row> wholeLog() {
    store::Connection db = store::OpenDatabase();
    QList<store::oplog::Row> rows = store::oplog::newestFirst(db, {}, std::nullopt, 1000);
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// "kind record user" of each row, oldest first.
QStringList summary(const QList<store::oplog::Row>& rows) {
    QStringList lines;
    for (const store::oplog::Row& row : rows) {
        // The arg() call with three values fills all places in one pass, so a percent sign inside
        // a record cannot be taken for a further place. A login by clerk gives "登录 clerk clerk".
        lines << QStringLiteral("%1 %2 %3").arg(row.kind, row.record, row.user);
    }
    return lines;
}

// Writes one row with a time of the caller's choosing, independent of the fixture's clock. The
// order of the calls, not the time, decides the 序号 that viewerFilters expects.
void logAt(const QDateTime& at, const QString& user, const QString& kind, const QString& record,
           const QString& related = QString()) {
    store::Connection db = store::OpenDatabase();
    store::oplog::record(db, {user, QStringLiteral("pc"), at}, {kind, record, related, {}});
}

}  // namespace

class OperatorLogScreensTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

  private Q_SLOTS:
    void initTestCase() { installScreens(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        // Supplies the household ab-1 and the persons that the record screens below open.
        seedRegister(*fixture);
    }
    void cleanup() { fixture.reset(); }

    // Logins, refused ones with the name as typed, and the exit; never the password typed.
    void loginsAndExitAreLogged() {
        fixture->seedUser(QStringLiteral("clerk"), QStringLiteral("秘密1"));
        // An unknown name, a known name with a wrong password, then the right pair. The blanks
        // around the second name are there to show that the log holds plain "clerk".
        for (const auto& [name, password] :
             QList<std::pair<QString, QString>>{{QStringLiteral("nobody"), QStringLiteral("秘密1")},
                                                {QStringLiteral(" clerk "), QStringLiteral("秘密2")},
                                                {QStringLiteral("clerk"), QStringLiteral("秘密1")}}) {
            // A successful login deletes its dialog.
            QPointer<frmdl> dialog = new frmdl();
            dialog->show();
            QVERIFY(type(dialog, QStringLiteral("Text1"), name));
            QVERIFY(type(dialog, QStringLiteral("Text2"), password));
            QVERIFY(click(dialog, QStringLiteral("Commok")));
            // Works after either outcome: a refused login leaves the dialog to be deleted here,
            // while a QPointer whose dialog is already gone is null, and deleting null does
            // nothing.
            delete dialog.data();
            settle();
        }
        QVERIFY(triggerAction(QStringLiteral("exit")));
        QVERIFY(click(screen(QStringLiteral("exit1")), QStringLiteral("Command1")));
        // The fixture counts the request to quit, and the process runs on, so the log can still be
        // read after the exit.
        QCOMPARE(fixture->quitRequests(), 1);
        const QList<store::oplog::Row> log = wholeLog();
        // An unknown name is kept only as a digest: it may be a password typed into the wrong box.
        const QString unknown =
            QStringLiteral("未知用户名（摘要 %1）").arg(store::typedNameDigest(QStringLiteral("nobody")));
        // Each line is kind, record, user. For the unknown name the digest text stands in both of
        // the last two places, so the typed name shows up in neither.
        QCOMPARE(summary(log), (QStringList{QStringLiteral("登录失败 %1 %1").arg(unknown), "登录失败 clerk clerk",
                                            "登录 clerk clerk", "退出 clerk clerk"}));
        QCOMPARE(log[0].details, QStringLiteral("系统中无此用户"));
        QCOMPARE(log[1].details, QStringLiteral("密码不正确"));
        // 秘密 is the part shared by both typed passwords, so one search per row covers the refused
        // and the accepted one.
        for (const store::oplog::Row& row : log) {
            QVERIFY(!row.details.contains(QStringLiteral("秘密")));
            // The clock stands still during the test, so all four rows carry the same time; the
            // hour is written without a leading zero.
            QCOMPARE(row.time, QStringLiteral("2026-12-22 9:05:07"));
            QCOMPARE(row.workstation, store::oplog::thisWorkstation());
        }
    }

    // A correction on frmhomexg is logged under the operator's name; its history shows every change, oldest
    // first, by the button and by F8.
    void householdHistoryOnTheRecordScreen() {
        fixture->login(QStringLiteral("admin"));
        QWidget* record = openHouseholdRecord(QStringLiteral("ab"), QStringLiteral("1"));
        QVERIFY(record != nullptr);
        QVERIFY(type(record, QStringLiteral("Text2"), QStringLiteral("新住址")));
        QVERIFY(click(record, QStringLiteral("Command2")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("户口信息修改成功"));
        // A day later, so that the two corrections have different times and their order in the
        // history can be told.
        fixture->setNow(QDateTime(QDate(2026, 12, 23), QTime(14, 0, 0)));
        record = openHouseholdRecord(QStringLiteral("ab"), QStringLiteral("1"));
        QVERIFY(choose(record, QStringLiteral("Combo1"), QStringLiteral("农业户口")));
        QVERIFY(click(record, QStringLiteral("Command2")));

        record = openHouseholdRecord(QStringLiteral("ab"), QStringLiteral("1"));
        QVERIFY(click(record, QStringLiteral("CommandHistory")));
        auto* history = screen<QDialog>(QStringLiteral("frmlishi"));
        QVERIFY(history != nullptr);
        QCOMPARE(history->windowTitle(), QStringLiteral("历史记录：ab-1"));
        const QList<QStringList> rows = gridRows(history);
        QCOMPARE(rows.size(), 2);
        // Columns are time, user, workstation, kind and change. The change is written as field,
        // old value, arrow, new value, with the old address coming from the seeded household.
        QCOMPARE(rows[0], (QStringList{"2026-12-22 9:05:07", "admin", store::oplog::thisWorkstation(), "修改户口",
                                       "住址：北京市东城区和平里一号 → 新住址"}));
        QCOMPARE(rows[1][0], QStringLiteral("2026-12-23 14:00:00"));
        QCOMPARE(rows[1][4], QStringLiteral("户别：非农业户口 → 农业户口"));
        QVERIFY(click(history, QStringLiteral("Command1")));
        settle();
        // The dialog must be gone before F8 is tried; otherwise the last check could find the one
        // that the button opened.
        QVERIFY(screen(QStringLiteral("frmlishi")) == nullptr);
        // The closed dialog may have taken the activation with it. Keyboard focus in a field needs
        // an active window, so the record's window is brought back and waited for first.
        record->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(record->window()));
        auto* address = control<QWidget>(record, QStringLiteral("Text2"));
        address->setFocus();
        // The key goes to a text field, showing that F8 works while the operator is in the middle
        // of typing.
        QTest::keyClick(address, Qt::Key_F8);
        QVERIFY(screen(QStringLiteral("frmlishi")) != nullptr);
    }

    // The person's history on frmpeoplexg and on the move-out screen frmqcren.
    void personHistoryOnTheRecordScreens() {
        fixture->login(QStringLiteral("admin"));
        QWidget* record = openPersonRecord(kMemberId);
        QVERIFY(type(record, QStringLiteral("Text5"), QStringLiteral("教师")));
        QVERIFY(click(record, QStringLiteral("Command2")));
        // The correction was made on one screen and is now looked up from another: frmqcr takes
        // the identity number and Command2 leads on to frmqcren for that person.
        QWidget* check = openScreen(QStringLiteral("chupeople"), QStringLiteral("frmqcr"));
        QVERIFY(type(check, QStringLiteral("Text1"), kMemberId));
        QVERIFY(click(check, QStringLiteral("Command2")));
        QWidget* moveOut = screen(QStringLiteral("frmqcren"));
        QVERIFY(moveOut != nullptr);
        QVERIFY(click(moveOut, QStringLiteral("CommandHistory")));
        const QList<QStringList> rows = gridRows(screen(QStringLiteral("frmlishi")));
        // Just the correction is listed, so opening the move-out screen without completing it
        // leaves no row in the person's history.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][3], QStringLiteral("修改人口"));
        // An empty old value is spelled out as （空）, so the change still reads as a from and a to.
        QCOMPARE(rows[0][4], QStringLiteral("职业：（空） → 教师"));
    }

    void viewerIsForAdminOnly() {
        fixture->seedUser(QStringLiteral("clerk"), QStringLiteral("pw"));
        fixture->login(QStringLiteral("clerk"));
        QVERIFY(!actionEnabled(QStringLiteral("xitong")));
        // triggerAction reports false for an entry that cannot be used, so this shows that the
        // viewer stays shut as well as the menu being off.
        QVERIFY(!triggerAction(QStringLiteral("rizhi")));
        fixture->login(QStringLiteral("admin"));
        QVERIFY(actionEnabled(QStringLiteral("rizhi")));
    }

    // Each filter, alone and together; the rows newest first.
    void viewerFilters_data() {
        QTest::addColumn<QStringList>("typed");  // Text1 from, Text2 to, Text3 user, Combo1 kind, Text4 record
        QTest::addColumn<QStringList>("shown");  // 序号 of the rows shown
        // The numbers refer to the five rows written in viewerFilters, counted from 1 in the order
        // of its logAt calls; a change there has to be carried over here.
        QTest::newRow("everything") << QStringList{"", "", "", "", ""} << QStringList{"5", "4", "3", "2", "1"};
        // The first day counts from midnight: row 3, at 0:00 on 2 March, is in, and row 2, one
        // second earlier, is out.
        QTest::newRow("from a day") << QStringList{"2026-3-2", "", "", "", ""} << QStringList{"5", "4", "3"};
        // The last day counts to its end: row 4, at 23:59:59 on 2 March, is in, and row 5, one
        // second later, is out.
        QTest::newRow("up to a day") << QStringList{"", "2026-3-2", "", "", ""} << QStringList{"4", "3", "2", "1"};
        QTest::newRow("one day") << QStringList{"2026-3-2", "2026-3-2", "", "", ""} << QStringList{"4", "3"};
        QTest::newRow("user") << QStringList{"", "", "li", "", ""} << QStringList{"4", "2"};
        QTest::newRow("kind") << QStringList{"", "", "", "修改户口", ""} << QStringList{"5", "3"};
        QTest::newRow("household") << QStringList{"", "", "", "", "ab-1"} << QStringList{"5", "3", "2"};
        QTest::newRow("identity card, also as the related record")
            << QStringList{"", "", "", "", kHeadId} << QStringList{"4", "2"};
        // Filters narrow one another. The user li leaves rows 4 and 2, and the kind 创建新户 leaves
        // row 2 of those.
        QTest::newRow("all together") << QStringList{"2026-3-1", "2026-3-2", "li", "创建新户", "ab-1"}
                                      << QStringList{"2"};
    }

    void viewerFilters() {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, shown);
        // The times sit on the edges of days so that a boundary off by one second changes the
        // result. Row 2 names ab-1 as its record and kHeadId as the related one, while row 4 has
        // kHeadId as the record itself.
        logAt(QDateTime(QDate(2026, 3, 1), QTime(8, 0)), QStringLiteral("admin"), kinds::kLogin,
              QStringLiteral("admin"));
        logAt(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)), QStringLiteral("li"), kinds::kCreateHousehold,
              QStringLiteral("ab-1"), kHeadId);
        logAt(QDateTime(QDate(2026, 3, 2), QTime(0, 0)), QStringLiteral("admin"), kinds::kModifyHousehold,
              QStringLiteral("ab-1"));
        logAt(QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59)), QStringLiteral("li"), kinds::kModifyPerson, kHeadId);
        logAt(QDateTime(QDate(2026, 3, 3), QTime(0, 0)), QStringLiteral("admin"), kinds::kModifyHousehold,
              QStringLiteral("ab-1"));
        fixture->login(QStringLiteral("admin"));
        QWidget* viewer = openScreen(QStringLiteral("rizhi"), QStringLiteral("frmrizhi"));
        QVERIFY(viewer != nullptr);
        QCOMPARE(statusText(), QStringLiteral("查看操作日志"));
        QVERIFY(type(viewer, QStringLiteral("Text1"), typed[0]));
        QVERIFY(type(viewer, QStringLiteral("Text2"), typed[1]));
        QVERIFY(type(viewer, QStringLiteral("Text3"), typed[2]));
        // With no kind given, Combo1 keeps its starting choice, which lets all kinds through, as
        // the row "everything" shows.
        if (!typed[3].isEmpty()) {
            QVERIFY(choose(viewer, QStringLiteral("Combo1"), typed[3]));
        }
        QVERIFY(type(viewer, QStringLiteral("Text4"), typed[4]));
        QVERIFY(click(viewer, QStringLiteral("Command1")));
        QStringList sequences;
        for (const QStringList& row : gridRows(viewer)) {
            sequences << row[0];
        }
        QCOMPARE(sequences, shown);
        // All matches fit on one page here, so the label is the plain count without the hint to
        // scroll.
        QCOMPARE(text(viewer, QStringLiteral("Label1")), QStringLiteral("已显示 %1 条").arg(shown.size()));
    }

    void viewerRefusesAnUnreadableDate() {
        fixture->login(QStringLiteral("admin"));
        QWidget* viewer = openScreen(QStringLiteral("rizhi"), QStringLiteral("frmrizhi"));
        // Month 13 does not exist, so the text has the right shape but is no date. The focus has
        // to land on the field to be corrected, which is Text2 and not Text1.
        QVERIFY(type(viewer, QStringLiteral("Text2"), QStringLiteral("2026-13-1")));
        QVERIFY(click(viewer, QStringLiteral("Command1")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("日期应写成“年-月-日”，例如 2026-1-5"));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QCOMPARE(focusedControl(viewer), QStringLiteral("Text2"));
    }

    // More rows than one page: the grid reads on as it scrolls, and the export holds every matching row.
    void viewerPagesAndExportsCsv() {
        {
            // The inner block closes this connection before the viewer is opened.
            store::Connection db = store::OpenDatabase();
            // With pages of 200 rows, 450 rows make two full pages and a partial third. Only the
            // newest has details, with a comma and quotation marks in them to exercise the CSV
            // quoting.
            for (int n = 1; n <= 450; ++n) {
                store::oplog::record(db, actor(),
                                     {kinds::kModifyHousehold,
                                      QStringLiteral("ab-1"),
                                      {},
                                      n == 450 ? QStringLiteral("住址：甲, \"乙\" → 丙") : QString()});
            }
        }
        fixture->login(QStringLiteral("admin"));
        QWidget* viewer = openScreen(QStringLiteral("rizhi"), QStringLiteral("frmrizhi"));
        auto* grid = control<QTableView>(viewer, QStringLiteral("DataGrid1"));
        QCOMPARE(grid->model()->rowCount(), 200);
        QCOMPARE(text(viewer, QStringLiteral("Label1")), QStringLiteral("已显示 200 条（向下滚动可显示更多）"));
        grid->scrollToBottom();
        // Scrolling to the end brings in one further page, 400 rows and not 450. The check polls
        // because the rows may arrive only after events have been handled.
        QTRY_COMPARE(grid->model()->rowCount(), 400);
        const QString path = fixture->programDirectory() + QStringLiteral("/日志.csv");
        // The answer has to be in place before the click, as the click is what asks for a file
        // name.
        fixture->answerSaveFile(path);
        QVERIFY(click(viewer, QStringLiteral("Command2")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("操作日志已导出到：%1").arg(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file opens with the three bytes of the UTF-8 byte order mark; mid(3) cuts them off
        // before the text is split into lines.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF序号,时间,用户,工作站,操作,对象,相关对象,详情\r\n"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // One heading and 450 rows, although the grid had read only 400, so the export does not
        // depend on how far the operator scrolled.
        QCOMPARE(lines.size(), 451);
        QVERIFY2(lines[1].startsWith(QStringLiteral("450,2026-12-22 9:05:07,admin,工作站1,修改户口,ab-1,,")),
                 qPrintable(lines[1]));
        // A field with a comma or quotation mark is wrapped in quotation marks and those inside
        // are doubled, so \"乙\" comes out as \"\"乙\"\".
        QVERIFY(lines[1].endsWith(QStringLiteral(",\"住址：甲, \"\"乙\"\" → 丙\"")));
        QVERIFY(lines[450].startsWith(QStringLiteral("1,")));
        QVERIFY(click(viewer, QStringLiteral("Command3")));
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
    }
};

HUJI_TEST_MAIN(OperatorLogScreensTest)
#include "tst_oplog.moc"
