/*
 * Plays an office's working day through the main window: forms are filled and buttons clicked by
 * control name, and the outcome is read from messages, menus, status text, lists, report pages and
 * stored rows. The helpers registerHousehold, movePersonOut, copyRegisterFile and listed each take
 * a task from opening its screen to leaving it, and the cases chain them. They share the fixture,
 * which holds the register, the messages shown and the answers for dialogs, so an answer must be
 * set before the click that needs it. Each case starts on a new fixture with a login already made.
 */
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <tuple>

#include "app/launch.h"
#include "output/pdfpages.h"
#include "output/reportwindow.h"
#include "query/queryscenes.h"
#include "shell/mainfrm.h"
#include "store/changestamp.h"
#include "store/connection.h"
#include "store/paths.h"
#include "store/schema.h"
#include "store/sqlitebackend.h"
#include "store/users.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using namespace huji::test::queryscenes;
using output::PlacedText;
using output::ReportWindow;
using store::RegisterTable;

namespace {

// The fixture's clock (9:05:07 on 2026-12-22) with its default draw gives every new household this serial part.
const QString kToday = QStringLiteral("2026-12-22");
// Since the serial part is the same for each household, only the prefix tells two numbers apart.
// Households that exist side by side in one case must therefore have different prefixes, as in
// A-502907 and C-502907.
const QString kSerial = QStringLiteral("502907");
// The status text of the idle main window. Screens that are simply left return to it, while some
// finished tasks leave their own name there instead.
const QString kReady = QStringLiteral("<就绪>");
const QString kNotice = QStringLiteral("提示");
const QString kWarning = QStringLiteral("警告");
// The title of the message for an unknown household number, which uses neither 提示 nor 警告.
const QString kAppTitle = QStringLiteral("户籍管理系统");
// Shown after the head's form is saved, which completes the household. Each further person brings
// the next text instead.
const QString kCreated =
    QStringLiteral("您已经成功创建了一个新户籍\n您可以继续在此户籍中添加人口\n也可以点击退出按钮完成创建");
const QString kAddedAfterCreate =
    QStringLiteral("您已经成功添加了一个新人口\n您可以继续在此户籍中添加人口\n也可以点击退出按钮完成创建");

// registerRows returns its snapshots in this order, and
// cancelledHouseholdLeavesNoTraceAndASheetPrints builds its expected value by position, so a
// change here must be made there too. 用户表 is left out, since accounts are compared on their own.
const QList<RegisterTable> kRegisterTables = {RegisterTable::Households, RegisterTable::Persons,
                                              RegisterTable::MovedOutHouseholds, RegisterTable::MovedOutPersons};

// What the operator types for one person; the head's name and relation come from the household form.
struct Member {
    QString name;
    // Left empty for the head, whose form does not let it be typed.
    QString relation;
    QString id;
    // Must be the caption of one of the form's two option buttons, because chooseOption searches
    // by caption. The same holds for marital.
    QString sex = QStringLiteral("男");
    QString marital = QStringLiteral("已婚");
};

// One household as the operator enters it. The head has fields of their own and is not repeated in
// members, so the number of persons is members.size() + 1.
struct NewHousehold {
    QString prefix;
    QString head;
    QString headId;
    QList<Member> members;
    QString address = QStringLiteral("北京市海淀区学院路五号");

    // The number the register is expected to give: prefix "A" becomes "A-502907". It holds only
    // while the fixture keeps its default clock and draw.
    QString number() const { return prefix + QStringLiteral("-") + kSerial; }
};

// Finds the button by its caption, so the test data can say 男 or 未婚 without knowing the control. A
// caption that none of the names carries gives false, which fails the form and does not leave its
// preset choice standing.
bool chooseOption(QWidget* w, const QString& caption, const QStringList& names) {
    for (const QString& name : names) {
        if (text(w, name) == caption) {
            return click(w, name);
        }
    }
    return false;
}

// Fills the person form's entries; the name and relation only where the form lets them be typed.
bool fillPersonForm(QWidget* form, const Member& m) {
    // Text9 is read-only on the head's form, where typing the name and relation is skipped. On a
    // member's form both must be typed, and a failure of either ends the filling.
    if (!control<QLineEdit>(form, QStringLiteral("Text9"))->isReadOnly() &&
        !(type(form, QStringLiteral("Text9"), m.name) && type(form, QStringLiteral("Text10"), m.relation))) {
        return false;
    }
    // The chain stops at the first entry that cannot be made. The birth date is the same for
    // everyone, year 1985, month 03 and day 9, whatever the identity card number says; the person
    // report's expected column is built on it.
    return type(form, QStringLiteral("Text1"), m.id) &&
           chooseOption(form, m.sex, {QStringLiteral("Option1"), QStringLiteral("Option2")}) &&
           type(form, QStringLiteral("Text2"), QStringLiteral("汉族")) &&
           type(form, QStringLiteral("Text3"), QStringLiteral("山东")) &&
           choose(form, QStringLiteral("Combo2"), QStringLiteral("1985")) &&
           choose(form, QStringLiteral("Combo3"), QStringLiteral("03")) &&
           choose(form, QStringLiteral("Combo4"), QStringLiteral("9")) &&
           type(form, QStringLiteral("Text4"), QStringLiteral("济南")) &&
           choose(form, QStringLiteral("Combo1"), QStringLiteral("高中")) &&
           chooseOption(form, m.marital, {QStringLiteral("Option3"), QStringLiteral("Option4")});
}

// Returns the first text placed by the control in any section of the page. A control that is not
// on the page gives an empty string, so comparing with "0" still tells a missing total from a zero
// one.
QString pageText(const QList<PlacedText>& page, const QString& controlName) {
    for (const PlacedText& placed : page) {
        if (placed.control == controlName) {
            return placed.text;
        }
    }
    return {};
}

// Collects one control's texts in page order, from Section1 alone, so a control of the same name
// in another section cannot slip into the column.
QStringList pageColumn(const QList<PlacedText>& page, const QString& controlName) {
    QStringList values;
    for (const PlacedText& placed : page) {
        if (placed.section == QLatin1String("Section1") && placed.control == controlName) {
            values << placed.text;
        }
    }
    return values;
}

}  // namespace

// A day at the office, screen after screen through the main window, on one register file.
class WorkflowTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;
    // Holds the backups, printouts and exports of one case. The directory and its files are
    // deleted when the pointer is reset.
    std::unique_ptr<QTemporaryDir> files;

    // Looks at the latest message only, so earlier ones do not matter. Where a second message
    // would be an error, the cases call clearMessages first and then expectOneMessage.
    void expectMessage(const QString& message, const QString& title) {
        QCOMPARE(fixture->lastMessage().text, message);
        QCOMPARE(fixture->lastMessage().title, title);
    }

    // ruhome, the household form, the head's form and one form per member, then 退出.
    void registerHousehold(const NewHousehold& h) {
        // A QVERIFY that fails in this helper leaves the helper and not the calling case. Cases
        // that go on to rely on the household therefore ask QTest::currentTestFailed() afterwards.
        QWidget* home = openScreen(QStringLiteral("ruhome"), QStringLiteral("frmhome"));
        QVERIFY(home != nullptr);
        expectMenusLocked(QStringLiteral("添加或迁入户口"));
        QCOMPARE(text(home, QStringLiteral("Label3")), kSerial);
        QVERIFY(type(home, QStringLiteral("Text5"), h.prefix));
        QVERIFY(choose(home, QStringLiteral("Combo1"), QStringLiteral("非农业户口")));
        QVERIFY(type(home, QStringLiteral("Text1"), h.head));
        QVERIFY(type(home, QStringLiteral("Text2"), h.address));
        // Remembered so that two things can be checked: complete entries open the person form
        // without a message, and each saved person brings exactly one.
        const qsizetype messagesBefore = fixture->messages().size();
        QVERIFY(click(home, QStringLiteral("Command3")));
        QCOMPARE(fixture->messages().size(), messagesBefore);

        QWidget* people = screen(QStringLiteral("frmpeople"));
        QVERIFY(people != nullptr);
        QCOMPARE(text(people, QStringLiteral("Text9")), h.head);
        // The relation is passed empty because the form takes it, like the name, from the
        // household form.
        QVERIFY(fillPersonForm(people, {h.head, QString(), h.headId}));
        // The head is saved with Command4, while the members below are saved with Command6.
        QVERIFY(click(people, QStringLiteral("Command4")));
        expectMessage(kCreated, kNotice);
        for (const Member& m : h.members) {
            // The form is looked up again for each member, so the loop does not depend on the
            // earlier form object surviving a save.
            people = screen(QStringLiteral("frmpeople"));
            QVERIFY(people != nullptr);
            QCOMPARE(people->windowTitle(), QStringLiteral("人口登记表（添加人口）"));
            QVERIFY(fillPersonForm(people, m));
            QVERIFY(click(people, QStringLiteral("Command6")));
            expectMessage(kAddedAfterCreate, kNotice);
        }
        // One message for the head and one per member: three for the 张 household, one for the 王
        // household.
        QCOMPARE(fixture->messages().size(), messagesBefore + 1 + h.members.size());
        // Leaving the person form must close the household form as well, or the menus would stay
        // locked for the next task.
        QVERIFY(click(screen(QStringLiteral("frmpeople")), QStringLiteral("Command2")));
        QVERIFY(screen(QStringLiteral("frmpeople")) == nullptr);
        QVERIFY(screen(QStringLiteral("frmhome")) == nullptr);
        expectMenusUnlocked(kReady);
    }

    // The rows a list screen shows; the list is left through its exit button.
    QList<QStringList> listed(const QString& entry, const QString& name, const QString& status) {
        // The QTest macros leave with a bare return, which a function that returns rows cannot
        // use. Trouble is reported as a single row holding the reason, so it fails the caller's
        // comparison, or its isEmpty check, and shows up in the output.
        QWidget* list = openScreen(entry, name);
        if (list == nullptr) {
            return {{QStringLiteral("no screen %1").arg(name)}};
        }
        const QList<QStringList> rows = gridRows(list);
        // Taken before the exit button is clicked, because closing the list gives the menus back
        // and resets the status text.
        const bool lockedWhileOpen = !actionEnabled(QStringLiteral("guanli")) && statusText() == status;
        click(list, QStringLiteral("Command1"));
        if (!lockedWhileOpen || screen(name) != nullptr || statusText() != kReady) {
            return {{QStringLiteral("%1 did not open and close as a working screen").arg(name)}};
        }
        return rows;
    }

    // The record screen's button opens its question beside the disabled main window; "确定" answers it.
    void answerYes(QWidget* record, const QString& button, const QString& dialogName, const QString& question) {
        QVERIFY(click(record, button));
        QWidget* dialog = screen(dialogName);
        QVERIFY(dialog != nullptr);
        QCOMPARE(text(dialog, QStringLiteral("Label1")), question);
        // The question must block both windows behind it. After the answer only the main window is
        // checked, since the answer may have closed the record screen.
        QVERIFY(!theMainWindow()->isEnabled() && !record->isEnabled());
        QVERIFY(click(dialog, QStringLiteral("Command1")));
        QVERIFY(theMainWindow()->isEnabled());
    }

    // chupeople, the identity card number, the destination, ts2 and its "确定".
    void movePersonOut(const QString& id, const QString& destination) {
        QWidget* check = openScreen(QStringLiteral("chupeople"), QStringLiteral("frmqcr"));
        QVERIFY(check != nullptr);
        QVERIFY(type(check, QStringLiteral("Text1"), id));
        QVERIFY(click(check, QStringLiteral("Command2")));
        QWidget* record = screen(QStringLiteral("frmqcren"));
        QVERIFY(record != nullptr);
        QCOMPARE(text(record, QStringLiteral("Label26")), kToday);
        QVERIFY(type(record, QStringLiteral("Text8"), destination));
        answerYes(record, QStringLiteral("Command5"), QStringLiteral("ts2"), QStringLiteral("确实要迁出此人吗？"));
        expectMessage(QStringLiteral("已经成功将此人迁出，仍可以查询到此人信息，但无法修改信息"), kNotice);
        QVERIFY(screen(QStringLiteral("frmqcren")) == nullptr);
        // A completed move-out leaves the task's name in the status bar. Leaving the record screen
        // without moving anyone gives <就绪> instead.
        expectMenusUnlocked(QStringLiteral("迁出人口"));
    }

    // A household verification screen with the prefix and serial part typed and entered.
    static QWidget* enterHouseholdNumber(const QString& entry, const QString& checkName, const QString& prefix,
                                         const QString& recordName) {
        // The conditions run from left to right, so a missing screen is not typed into. A null
        // result means that a step failed or that the number did not lead to the record screen.
        QWidget* check = openScreen(entry, checkName);
        if (check == nullptr || !type(check, QStringLiteral("Text1"), prefix) ||
            !type(check, QStringLiteral("Text2"), kSerial) || !click(check, QStringLiteral("Command2"))) {
            return nullptr;
        }
        return screen(recordName);
    }

    // backupdb: the source and the destination chosen, "备份", then "关闭".
    void copyRegisterFile(const QString& source, const QString& destination) {
        QWidget* backup = openScreen(QStringLiteral("backupdb"), QStringLiteral("frmbackup"));
        QVERIFY(backup != nullptr);
        expectMenusLocked(QStringLiteral("备份数据库"));
        // Prepared before the click, because the button's handler opens the dialog and needs the
        // answer at once.
        fixture->answerOpenFile(source);
        // On a server the same button also asks a question, which is answered with no.
        if (RegisterFixture::onServer()) {
            fixture->answerQuestion(false);
        }
        QVERIFY(click(backup, QStringLiteral("Command1")));
        fixture->answerSaveFile(destination);
        QVERIFY(click(backup, QStringLiteral("Command2")));
        // Drops what the two choices may have shown, so that the success text must be the only
        // message of the backup itself.
        fixture->clearMessages();
        QVERIFY(click(backup, QStringLiteral("Command3")));
        expectOneMessage(*fixture, QStringLiteral("数据库备份成功！"), kNotice);
        QVERIFY(click(backup, QStringLiteral("Command4")));
        expectMenusUnlocked(kReady);
    }

    QList<QStringList> rowsOfHousehold(RegisterTable table, const QString& number) const {
        // 户号 stands at a different place in different tables, for example at index 2 in the
        // household table and at index 4 in 人迁出表, so the column is looked up by name.
        const int column = int(store::tableColumns(table).indexOf(QStringLiteral("户号")));
        QList<QStringList> found;
        for (const QStringList& row : fixture->rows(table)) {
            if (row.value(column) == number) {
                found << row;
            }
        }
        return found;
    }

    // A snapshot of the four register tables. Comparing two of them shows at once whether a task
    // touched a row it should have left alone.
    QList<QList<QStringList>> registerRows() const {
        QList<QList<QStringList>> rows;
        for (RegisterTable table : kRegisterTables) {
            rows << fixture->rows(table);
        }
        return rows;
    }

    // Three persons: the head, his wife at members[0] and his unmarried son at members[1]. The
    // cases address the two by these positions, so the order must stay. The object is built at the
    // first call and shared as const.
    static const NewHousehold& zhang() {
        static const NewHousehold h{
            QStringLiteral("A"),
            QStringLiteral("张建国"),
            QStringLiteral("370102196001011111"),
            {{QStringLiteral("李秀英"), QStringLiteral("妻子"), QStringLiteral("370102196202022222"),
              QStringLiteral("女")},
             {QStringLiteral("张明"), QStringLiteral("儿子"), QStringLiteral("370102198503093333"),
              QStringLiteral("男"), QStringLiteral("未婚")}}};
        return h;
    }

    // A head without members, so the household has one person. Its prefix C keeps its number apart
    // from that of the 张 household.
    static const NewHousehold& wang() {
        static const NewHousehold h{
            QStringLiteral("C"), QStringLiteral("王海"), QStringLiteral("370102197007074444"), {}};
        return h;
    }

  private Q_SLOTS:
    void initTestCase() { installScreens(); }
    // The fixture comes first because it holds the register that the login needs.
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        files = std::make_unique<QTemporaryDir>();
        fixture->login();
    }
    void cleanup() {
        // A report window outlives the screens; one left open by a failed case must not serve the next.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // topLevelWidgets returned a list of its own, so closing a window here does not
            // disturb the loop.
            if (qobject_cast<ReportWindow*>(top) != nullptr) {
                top->close();
            }
        }
        settle();
        fixture.reset();
        files.reset();
    }

    void newHouseholdIsFoundCorrectedListedAndCounted() {
        const NewHousehold& h = zhang();
        registerHousehold(h);
        // The expected row in column order: kind, head, number, address, date and three empty
        // columns. The last of these is the moved-out mark, which
        // movedOutMembersCanBeRegisteredAgain later finds set to 是.
        QCOMPARE(fixture->rows(RegisterTable::Households),
                 (QList<QStringList>{{QStringLiteral("非农业户口"), h.head, h.number(), h.address, kToday, QString(),
                                      QString(), QString()}}));
        QCOMPARE(fixture->rows(RegisterTable::Persons).size(), 3);

        // The household number, found by the head's identity card number; a member's number is refused.
        QWidget* lookup = openScreen(QStringLiteral("chuhao"), QStringLiteral("frmchuhao"));
        QVERIFY(lookup != nullptr);
        expectMenusLocked(QStringLiteral("查询户号"));
        // The wife's number is in the register, yet this lookup accepts a head's number only. The
        // screen stays open after the warning, so the head's number can be typed into the same
        // field.
        QVERIFY(type(lookup, QStringLiteral("Text3"), h.members[0].id));
        QVERIFY(click(lookup, QStringLiteral("Command2")));
        expectMessage(QStringLiteral("无此身份证号，或不是户主身份证号"), kWarning);
        QVERIFY(type(lookup, QStringLiteral("Text3"), h.headId));
        QVERIFY(click(lookup, QStringLiteral("Command2")));
        QCOMPARE(text(lookup, QStringLiteral("Label7")), h.number());
        expectClosesToIdle(lookup, QStringLiteral("frmchuhao"));

        // The son found a job: his record is corrected.
        const Member& son = h.members[1];
        fixture->clearMessages();
        QWidget* record = openPersonRecord(son.id);
        QVERIFY(record != nullptr);
        QCOMPARE(text(record, QStringLiteral("Label2")), h.number());
        QCOMPARE(text(record, QStringLiteral("Text9")), son.name);
        QCOMPARE(text(record, QStringLiteral("Label3")), son.relation);
        // 未婚 comes from the son's entry in zhang(), which shows that the form's option button
        // reached the stored record.
        QCOMPARE(text(record, QStringLiteral("Combo2")), QStringLiteral("未婚"));
        QVERIFY(type(record, QStringLiteral("Text5"), QStringLiteral("技术员")));
        QVERIFY(type(record, QStringLiteral("Text6"), QStringLiteral("济南第二机床厂")));
        QVERIFY(choose(record, QStringLiteral("Combo2"), QStringLiteral("已婚")));
        QVERIFY(click(record, QStringLiteral("Command2")));
        expectOneMessage(*fixture, QStringLiteral("人口信息修改成功"), kNotice);
        QVERIFY(screen(QStringLiteral("frmpeoplexg")) == nullptr);
        expectMenusUnlocked(QStringLiteral("查询修改人信息"));
        const QMap<QString, QString> corrected =
            onlyRow(*fixture, RegisterTable::Persons, QStringLiteral("身份证号"), son.id);
        QCOMPARE(corrected.value(QStringLiteral("职业")), QStringLiteral("技术员"));
        QCOMPARE(corrected.value(QStringLiteral("工作单位")), QStringLiteral("济南第二机床厂"));
        QCOMPARE(corrected.value(QStringLiteral("婚姻状况")), QStringLiteral("已婚"));
        // Saving writes the record back, so a field that was not edited must come through
        // unchanged.
        QCOMPARE(corrected.value(QStringLiteral("姓名")), son.name);

        // The person list shows what the register holds, the correction included.
        const QList<QStringList> persons = fixture->rows(RegisterTable::Persons);
        // Compared with the stored rows themselves, so columns and order must agree as well as the
        // corrected values.
        QCOMPARE(listed(QStringLiteral("allp"), QStringLiteral("frmplist"), QStringLiteral("人口列表")), persons);
        QStringList listedIds;
        for (const QStringList& row : persons) {
            listedIds << row.value(1);
        }
        // Column 1 is the identity card number. The persons stand in the order of registration:
        // head, wife, son.
        QCOMPARE(listedIds, (QStringList{h.headId, h.members[0].id, son.id}));

        // The person report counts three persons, none moved out.
        QVERIFY(triggerAction(QStringLiteral("pbaobiao")));
        auto* report = screen<ReportWindow>(QStringLiteral("DataReport2"));
        QVERIFY(report != nullptr);
        QCOMPARE(statusText(), QStringLiteral("人口报表"));
        // A report does not count as a working screen, so the menus stay usable while it is open.
        expectMenusUnlocked(QStringLiteral("人口报表"));
        const QList<PlacedText> page = report->renderer().pageContents(0);
        QCOMPARE(pageColumn(page, QStringLiteral("Text2")), listedIds);
        // Year, month and day are printed without separators: 1985, 03 and 9 give 1985039, three
        // times because fillPersonForm enters the same date for each person.
        QCOMPARE(pageColumn(page, QStringLiteral("Text4")), QStringList(3, QStringLiteral("1985039")));
        QCOMPARE(pageText(page, QStringLiteral("Function1")), QStringLiteral("3"));
        QCOMPARE(pageText(page, QStringLiteral("Function2")), QStringLiteral("0"));
        report->close();
    }

    void movedOutMembersCanBeRegisteredAgain() {
        const NewHousehold& h = zhang();
        registerHousehold(h);
        const Member& wife = h.members[0];

        // The wife leaves alone first.
        movePersonOut(wife.id, QStringLiteral("青岛"));
        // The row that moving one person out adds to 人迁出表: date, destination, name, identity card
        // number, household number. It is compared twice more below, to show that later steps
        // leave it alone.
        const QList<QStringList> wifeLeft = {{kToday, QStringLiteral("青岛"), wife.name, wife.id, h.number()}};
        QCOMPARE(listed(QStringLiteral("qianchur"), QStringLiteral("frmyqr"), QStringLiteral("迁出人列表")), wifeLeft);
        const QList<QStringList> persons =
            listed(QStringLiteral("allp"), QStringLiteral("frmplist"), QStringLiteral("人口列表"));
        // Moving one person out marks the row in 人口表 and does not delete it, so three persons are
        // still listed. Column 15 holds 是 for the wife and is empty for the others.
        QCOMPARE(persons.size(), 3);
        for (const QStringList& row : persons) {
            QCOMPARE(row.value(15), row.value(1) == wife.id ? QStringLiteral("是") : QString());
        }
        // Moving her out again is refused, and the screen gives the menus back.
        fixture->clearMessages();
        QWidget* check = openScreen(QStringLiteral("chupeople"), QStringLiteral("frmqcr"));
        QVERIFY(type(check, QStringLiteral("Text1"), wife.id));
        QVERIFY(click(check, QStringLiteral("Command2")));
        expectOneMessage(*fixture, QStringLiteral("此人已迁出，要查询此人信息请使用查询菜单中的相应功能"), kWarning);
        QVERIFY(screen(QStringLiteral("frmqcr")) == nullptr && screen(QStringLiteral("frmqcren")) == nullptr);
        expectMenusUnlocked(QStringLiteral("迁出人口"));

        // Then the whole household leaves: its persons are gone from 人口表.
        QWidget* record = enterHouseholdNumber(QStringLiteral("chuhome"), QStringLiteral("frmqch"), h.prefix,
                                               QStringLiteral("frmqchu"));
        // The number leads to frmqchu, the screen that homezx opens too. There Command4 with ts4
        // moves the household out, while Command3 with ts5 cancels it.
        QVERIFY(record != nullptr);
        QVERIFY(type(record, QStringLiteral("Text4"), QStringLiteral("烟台")));
        answerYes(record, QStringLiteral("Command4"), QStringLiteral("ts4"),
                  QStringLiteral("迁出户口后会删除此户中所有人员信息，继续吗？"));
        expectMessage(QStringLiteral("已经成功将此户迁出，仍可以查询到此户信息，但无法修改信息"), kNotice);
        expectMenusUnlocked(QStringLiteral("迁出户口"));

        QCOMPARE(listed(QStringLiteral("qianchuh"), QStringLiteral("frmyqh"), QStringLiteral("迁出户列表")),
                 (QList<QStringList>{{kToday, QStringLiteral("烟台"), h.number(), h.head}}));
        // The head and the son go with the household and get no rows of their own in 人迁出表; only
        // the wife's earlier one is there.
        QCOMPARE(listed(QStringLiteral("qianchur"), QStringLiteral("frmyqr"), QStringLiteral("迁出人列表")), wifeLeft);
        QVERIFY(listed(QStringLiteral("allp"), QStringLiteral("frmplist"), QStringLiteral("人口列表")).isEmpty());
        const QList<QStringList> households =
            listed(QStringLiteral("allh"), QStringLiteral("frmhlist"), QStringLiteral("户口列表"));
        // The household's own row is kept and marked in column 7, unlike its persons, whose rows
        // are deleted. Its number therefore remains taken.
        QCOMPARE(households.size(), 1);
        QCOMPARE(households[0].value(7), QStringLiteral("是"));

        // The couple register again, in a household of their own.
        const NewHousehold again{QStringLiteral("B"),
                                 h.head,
                                 h.headId,
                                 {{wife.name, QStringLiteral("妻子"), wife.id, QStringLiteral("女")}}};
        // The prefix is B because A-502907 still belongs to the household that moved out. The
        // identity card numbers can be used again, since no row in 人口表 holds them now.
        registerHousehold(again);
        // registerHousehold can fail without ending this case, and the checks below would then
        // only report errors that follow from it.
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(rowsOfHousehold(RegisterTable::Persons, again.number()).size(), 2);
        // onlyRow expects a single match, so the wife must have one row in 人口表, and that row must
        // not carry the moved-out mark.
        QCOMPARE(onlyRow(*fixture, RegisterTable::Persons, QStringLiteral("身份证号"), wife.id)
                     .value(QStringLiteral("是否已迁出")),
                 QString());
        // Her old 人迁出表 row stays and says nothing about her new registration.
        QCOMPARE(fixture->rows(RegisterTable::MovedOutPersons), wifeLeft);

        // The query shows her as registered and lets her record be corrected.
        record = openPersonRecord(wife.id);
        QVERIFY(record != nullptr);
        // Two rows now name her, the new one in 人口表 and the old one in 人迁出表. The screen must show
        // the new household and leave the move-out labels empty.
        QCOMPARE(text(record, QStringLiteral("Label2")), again.number());
        QVERIFY(selected(record, "Option1") && !selected(record, "Option2"));
        QVERIFY(shown(record, "Text9") && usable(record, "Command2"));
        QCOMPARE(text(record, QStringLiteral("Label26")), QString());
        QCOMPARE(text(record, QStringLiteral("Label37")), QString());
        expectClosesToIdle(record, QStringLiteral("frmpeoplexg"));

        // The move-out screen takes her as someone who can move out.
        fixture->clearMessages();
        check = openScreen(QStringLiteral("chupeople"), QStringLiteral("frmqcr"));
        QVERIFY(type(check, QStringLiteral("Text1"), wife.id));
        QVERIFY(click(check, QStringLiteral("Command2")));
        // The same entry brought a warning and closed the screen while she counted as moved out.
        // Now it must lead to the record without a word.
        QVERIFY(fixture->messages().isEmpty());
        record = screen(QStringLiteral("frmqcren"));
        QVERIFY(record != nullptr);
        QCOMPARE(text(record, QStringLiteral("Label2")), again.number());
        QVERIFY(selected(record, "Option1"));
        QVERIFY(usable(record, "Command5"));
        QCOMPARE(text(record, QStringLiteral("Label33")), QString());
        // Leaves without moving her out, so the status returns to <就绪>.
        QVERIFY(click(record, QStringLiteral("Command1")));
        expectMenusUnlocked(kReady);

        // Her sheet shows no move-out either.
        QWidget* card = openScreen(QStringLiteral("card"), QStringLiteral("frmprint"));
        QVERIFY(card != nullptr);
        QVERIFY(type(card, QStringLiteral("Text3"), wife.id));
        QVERIFY(click(card, QStringLiteral("Command2")));
        QWidget* sheet = screen(QStringLiteral("frmpren"));
        QVERIFY(sheet != nullptr);
        QCOMPARE(text(sheet, QStringLiteral("Label2")), again.number());
        QCOMPARE(text(sheet, QStringLiteral("Label38")), wife.name);
        QCOMPARE(text(sheet, QStringLiteral("Label26")), QString());
        QCOMPARE(text(sheet, QStringLiteral("Label33")), QString());
        // The print dialog frmpt2 is the window that is closed, and the sheet must go with it.
        QVERIFY(click(screen(QStringLiteral("frmpt2")), QStringLiteral("Command2")));
        QVERIFY(screen(QStringLiteral("frmpren")) == nullptr);
        expectMenusUnlocked(kReady);
        QVERIFY(fixture->messages().isEmpty());
    }

    void cancelledHouseholdLeavesNoTraceAndASheetPrints() {
        const NewHousehold& h = zhang();
        registerHousehold(h);
        registerHousehold(wang());
        // Gives the household a row in 人迁出表, so that cancelling has something to delete there as
        // well.
        movePersonOut(h.members[1].id, QStringLiteral("北京"));
        // The register as it must look after the cancellation, in the order of kRegisterTables:
        // the 王 household's row, its one person, and two empty move-out tables.
        const QList<QList<QStringList>> other = {rowsOfHousehold(RegisterTable::Households, wang().number()),
                                                 rowsOfHousehold(RegisterTable::Persons, wang().number()),
                                                 {},
                                                 {}};
        QCOMPARE(other[0].size(), 1);
        QCOMPARE(other[1].size(), 1);
        QCOMPARE(rowsOfHousehold(RegisterTable::MovedOutPersons, h.number()).size(), 1);

        QWidget* record = enterHouseholdNumber(QStringLiteral("homezx"), QStringLiteral("frmzxh"), h.prefix,
                                               QStringLiteral("frmqchu"));
        QVERIFY(record != nullptr);
        expectMenusLocked(QStringLiteral("户口注销"));
        answerYes(record, QStringLiteral("Command3"), QStringLiteral("ts5"),
                  QStringLiteral("户口注销后，其中的人员信息将全部删除，继续吗？"));
        expectMessage(QStringLiteral("已经成功将此户籍注销"), kNotice);
        expectMenusUnlocked(QStringLiteral("户口注销"));

        // Not a row of it is left in any table; the other household is untouched.
        QCOMPARE(registerRows(), other);

        // Its number is free: no screen finds it, and a new household may take it.
        fixture->clearMessages();
        QWidget* check = openScreen(QStringLiteral("hxinxi"), QStringLiteral("frmcxh"));
        QVERIFY(type(check, QStringLiteral("Text1"), h.prefix));
        QVERIFY(type(check, QStringLiteral("Text2"), kSerial));
        QVERIFY(click(check, QStringLiteral("Command2")));
        expectOneMessage(*fixture, QStringLiteral("无此户号，请重新输入"), kAppTitle);
        expectClosesToIdle(check, QStringLiteral("frmcxh"));
        // The same prefix gives the same number, A-502907. The head uses the identity card number
        // of the cancelled household's wife, which must be free again as well.
        registerHousehold({h.prefix, QStringLiteral("赵新"), h.members[0].id, {}});
        if (QTest::currentTestFailed()) {
            return;
        }
        // value() returns an empty result when no row is found, so a missing household fails the
        // comparison and does not read past the list.
        QCOMPARE(rowsOfHousehold(RegisterTable::Households, h.number()).value(0).value(1), QStringLiteral("赵新"));

        // The other household's sheet goes to the printer.
        QWidget* card = openScreen(QStringLiteral("card"), QStringLiteral("frmprint"));
        QVERIFY(card != nullptr);
        // Prefix, serial part and Command1 print a household's sheet. A person's sheet is reached
        // on the same screen through Text3 and Command2.
        QVERIFY(type(card, QStringLiteral("Text1"), wang().prefix));
        QVERIFY(type(card, QStringLiteral("Text2"), kSerial));
        QVERIFY(click(card, QStringLiteral("Command1")));
        QWidget* sheet = screen(QStringLiteral("frmphu"));
        QWidget* dialog = screen(QStringLiteral("frmpt"));
        QVERIFY(sheet != nullptr && dialog != nullptr);
        QCOMPARE(text(sheet, QStringLiteral("Label3")), wang().number());
        QCOMPARE(text(sheet, QStringLiteral("Label16")), wang().head);
        QCOMPARE(text(sheet, QStringLiteral("Label17")), wang().address);
        const QString pdf = files->filePath(QStringLiteral("户口卡.pdf"));
        // Both answers have to be in place before the click: the file that stands in for the
        // printer, and the acceptance of the print dialog.
        fixture->printToPdf(pdf);
        fixture->answerPrintDialog(true);
        QVERIFY(click(dialog, QStringLiteral("Command1")));
        QCOMPARE(fixture->printDialogs(), 1);
        QCOMPARE(pdfPages(pdf), 1);
        QVERIFY(click(dialog, QStringLiteral("Command2")));
        QVERIFY(screen(QStringLiteral("frmphu")) == nullptr);
        QVERIFY(theMainWindow()->isEnabled());
        expectMenusUnlocked(kReady);
    }

    void adminKeepsAccountsBacksUpAndClears() {
        // A new operator account.
        QWidget* add = openScreen(QStringLiteral("adduser"), QStringLiteral("frmzj"));
        QVERIFY(add != nullptr);
        expectMenusLocked(QStringLiteral("添加用户"));
        const QString password = QStringLiteral("窗口2号 pw");
        // Typed with a space on either side. The user list below must show 刘芳 without them.
        QVERIFY(type(add, QStringLiteral("Text1"), QStringLiteral(" 刘芳 ")));
        QVERIFY(type(add, QStringLiteral("Text2"), password));
        QVERIFY(type(add, QStringLiteral("Text3"), password));
        QVERIFY(click(add, QStringLiteral("Commok")));
        expectOneMessage(*fixture, QStringLiteral("新用户添加成功！"), kNotice);
        QVERIFY(!add->isVisible());
        expectMenusUnlocked(QStringLiteral("添加用户"));
        QCOMPARE(listed(QStringLiteral("userlist"), QStringLiteral("frmuserlist"), QStringLiteral("用户列表")),
                 (QList<QStringList>{{QStringLiteral("admin")}, {QStringLiteral("刘芳")}}));
        {
            store::Connection db = store::OpenDatabase();
            QVERIFY(store::users::passwordMatches(db, QStringLiteral("刘芳"), password));
            // Passwords are case-sensitive: 窗口2号 PW must not open an account whose password is
            // 窗口2号 pw.
            QVERIFY(!store::users::passwordMatches(db, QStringLiteral("刘芳"), password.toUpper()));
        }

        // A day's registrations, then a backup into another program's data folder.
        registerHousehold(zhang());
        movePersonOut(zhang().members[0].id, QStringLiteral("青岛"));
        const QList<QList<QStringList>> registered = registerRows();
        const QList<QStringList> users = fixture->rows(RegisterTable::Users);
        // The copy is placed at data/db.mdb under a folder of its own, so that setProgramDirectory
        // can later make this folder the program's and the copy its register. The data folder must
        // be made first.
        const QString copyProgram = files->filePath(QStringLiteral("副本"));
        QVERIFY(QDir().mkpath(copyProgram + QStringLiteral("/data")));
        const QString copy = copyProgram + QStringLiteral("/data/db.mdb");

        copyRegisterFile(store::registerPath(), copy);

        // Clearing the register data empties every list but keeps the accounts.
        QVERIFY(triggerAction(QStringLiteral("qinghu")));
        QWidget* clearing = screen(QStringLiteral("ts7"));
        QVERIFY(clearing != nullptr);
        QVERIFY(!theMainWindow()->isEnabled());
        QCOMPARE(statusText(), QStringLiteral("清空数据库中的户籍数据"));
        // In ts7 the clearing is confirmed with Command2, not with Command1 as in the questions
        // that answerYes handles.
        QVERIFY(click(clearing, QStringLiteral("Command2")));
        expectMessage(QStringLiteral("户籍数据已被全部清空"), kNotice);
        QVERIFY(theMainWindow()->isEnabled());
        expectMenusUnlocked(kReady);
        const QList<std::tuple<QString, QString, QString>> lists = {
            {QStringLiteral("allh"), QStringLiteral("frmhlist"), QStringLiteral("户口列表")},
            {QStringLiteral("allp"), QStringLiteral("frmplist"), QStringLiteral("人口列表")},
            {QStringLiteral("qianchuh"), QStringLiteral("frmyqh"), QStringLiteral("迁出户列表")},
            {QStringLiteral("qianchur"), QStringLiteral("frmyqr"), QStringLiteral("迁出人列表")}};
        for (const auto& [entry, name, status] : lists) {
            // A list that fails to open returns a row with the reason, so an empty result also
            // means that the screen worked.
            QVERIFY2(listed(entry, name, status).isEmpty(), qPrintable(name));
        }
        QCOMPARE(fixture->rows(RegisterTable::Users), users);

        // The copy is a register of its own, with the rows of the morning and both accounts.
        store::verifyRegister(store::sqliteBackend(), copy);
        // While the directory points at the copy, results are only collected. A failed QCOMPARE
        // would return at once and leave the program on the copy, so the directory is set back
        // before anything is compared.
        store::setProgramDirectory(copyProgram);
        const QList<QList<QStringList>> copied = registerRows();
        const QList<QStringList> copiedUsers = fixture->rows(RegisterTable::Users);
        bool clerkInCopy = false;
        {
            store::Connection db = store::OpenDatabase();
            clerkInCopy = store::users::passwordMatches(db, QStringLiteral("刘芳"), password);
        }
        store::setProgramDirectory(fixture->programDirectory());
        QCOMPARE(copied, registered);
        QCOMPARE(copiedUsers, users);
        QVERIFY(clerkInCopy);
    }

    void reportShowsABackupCopiedBackOverTheRegister() {
        if (RegisterFixture::onServer()) {
            QSKIP("a backup copied back over the register is the SQLite file's way; a server's register has no file");
        }
        registerHousehold(wang());
        const QString copy = files->filePath(QStringLiteral("dbbackup.mdb"));
        copyRegisterFile(store::registerPath(), copy);

        // The day's data are cleared by mistake, and the report shows the empty register.
        QVERIFY(triggerAction(QStringLiteral("qinghu")));
        QVERIFY(click(screen(QStringLiteral("ts7")), QStringLiteral("Command2")));
        // The change counter of the emptied register, which the report is about to read. The rest
        // of the case brings the restored file back to this very number.
        const std::optional<quint64> clearedCounter = store::registerChangeStamp();
        QVERIFY(triggerAction(QStringLiteral("hbaobiao")));
        auto* report = screen<ReportWindow>(QStringLiteral("DataReport1"));
        QVERIFY(report != nullptr);
        QCOMPARE(pageText(report->renderer().pageContents(0), QStringLiteral("Function1")), QStringLiteral("0"));

        // The backup goes back over the register, one more household is registered, and accounts
        // are written until the register's change counter is back at the number the report read.
        copyRegisterFile(copy, store::registerPath());
        const NewHousehold zhao{QStringLiteral("D"), QStringLiteral("赵新"), QStringLiteral("370102199901015555"), {}};
        registerHousehold(zhao);
        // The loop can only raise the counter. If registering one household had already carried it
        // past the target, equal numbers could not be reached.
        QVERIFY(store::registerChangeStamp() <= clearedCounter);
        for (int user = 0; store::registerChangeStamp() < clearedCounter; ++user) {
            fixture->seedUser(QStringLiteral("u%1").arg(user), QStringLiteral("pw"));
        }
        // Shows that the loop met the number exactly and did not step over it, which the check of
        // the report depends on.
        QCOMPARE(store::registerChangeStamp(), clearedCounter);

        QVERIFY(triggerAction(QStringLiteral("hbaobiao")));
        QCOMPARE(screen<ReportWindow>(QStringLiteral("DataReport1")), report);
        const QList<PlacedText> page = report->renderer().pageContents(0);
        // With equal counters a report that trusted the number alone would still show the empty
        // register. It must show the restored household and then the new one, in the same window
        // as before.
        QCOMPARE(pageColumn(page, QStringLiteral("Text3")), (QStringList{wang().number(), zhao.number()}));
        QCOMPARE(pageText(page, QStringLiteral("Function1")), QStringLiteral("2"));
        report->close();
    }

    void reportWindowStaysUsableBesideAWorkingScreen() {
        registerHousehold(wang());
        QVERIFY(triggerAction(QStringLiteral("hbaobiao")));
        auto* report = screen<ReportWindow>(QStringLiteral("DataReport1"));
        QVERIFY(report != nullptr);
        QCOMPARE(pageText(report->renderer().pageContents(0), QStringLiteral("Function1")), QStringLiteral("1"));
        expectMenusUnlocked(QStringLiteral("户口报表"));

        // A registration starts while the report stays open.
        QWidget* home = openScreen(QStringLiteral("ruhome"), QStringLiteral("frmhome"));
        QVERIFY(home != nullptr);
        expectMenusLocked(QStringLiteral("添加或迁入户口"));
        // The report must stay enabled while the menus are locked by the working screen.
        QVERIFY(report->isVisible() && report->isEnabled());
        // The name is given without an extension, and the export is expected to add .pdf.
        const QString first = files->filePath(QStringLiteral("first"));
        fixture->answerSaveFile(first);
        QVERIFY(click(report, QStringLiteral("exportButton")));
        QCOMPARE(pdfPages(first + QStringLiteral(".pdf")), 1);
        // Exporting must not close or replace the half-filled registration form.
        QVERIFY(screen(QStringLiteral("frmhome")) == home);
        // Gives up the registration without saving, so the register still holds one household.
        QVERIFY(click(home, QStringLiteral("Command1")));
        expectMenusUnlocked(kReady);

        // A household registered meanwhile is in the report the next time it is used.
        registerHousehold(zhang());
        if (QTest::currentTestFailed()) {
            return;
        }
        // The open report does not have to follow the registration by itself; calling its menu
        // entry again must bring it up to date.
        QVERIFY(triggerAction(QStringLiteral("hbaobiao")));
        QCOMPARE(screen<ReportWindow>(QStringLiteral("DataReport1")), report);
        // screen() returns one window, so a second report of the same name would go unnoticed.
        // Counting the top-level windows shows that the open one was used again.
        int windows = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            windows += top->objectName() == QLatin1String("DataReport1") ? 1 : 0;
        }
        QCOMPARE(windows, 1);
        QCOMPARE(statusText(), QStringLiteral("户口报表"));
        const QList<PlacedText> page = report->renderer().pageContents(0);
        QCOMPARE(pageColumn(page, QStringLiteral("Text3")), (QStringList{wang().number(), zhang().number()}));
        // Function1 is the number of households and Function2 the number moved out: two
        // registered, none gone.
        QCOMPARE(pageText(page, QStringLiteral("Function1")), QStringLiteral("2"));
        QCOMPARE(pageText(page, QStringLiteral("Function2")), QStringLiteral("0"));
        report->close();
        // Lets the closing finish before the lookup, which must then no longer find the report
        // among the screens.
        settle();
        QVERIFY(screen(QStringLiteral("DataReport1")) == nullptr);
    }
};

HUJI_TEST_MAIN(WorkflowTest)
#include "tst_workflow.moc"
