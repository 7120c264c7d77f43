/*
 * Plays the clerk at the registration screens: the household form frmhome, the person form
 * frmpeople and the check frmxz1 that leads to an existing household. Plain entry structs feed the
 * helpers that fill the forms, and personRow() turns the same structs into the rows expected in
 * the register. The open... methods chain these steps to reach the person form in one of four
 * modes, called head, afterCreate, add and moveIn. The fixture supplies clock, random draws,
 * answers to questions and the register, so each of these has to be set before the step that reads
 * it; a serial, for instance, is drawn when the household form opens.
 */
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include "registration/install.h"
#include "shell/characterlimit.h"
#include "shell/mainmenus.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "store/paths.h"
#include "support/faults.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/shots.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using store::RegisterTable;

namespace {

// Month and day are written without leading zeros on the screens and in the register; the 5th of
// January 2027 appears as 2027-1-5 in the tests below.
const QString kDate = QStringLiteral("2026-12-22");
// The fixture's clock (9:05:07 on the 22nd) and its default draw 0.5.
const QString kSerial = QStringLiteral("502907");
// Shown when the head is saved, which is the moment the household itself is written.
const QString kCreated =
    QStringLiteral("您已经成功创建了一个新户籍\n您可以继续在此户籍中添加人口\n也可以点击退出按钮完成创建");
// Its first line equals the whole message for a person added to an existing household, so the
// tests compare the full text to tell the two cases apart.
const QString kAddedAfterCreate =
    QStringLiteral("您已经成功添加了一个新人口\n您可以继续在此户籍中添加人口\n也可以点击退出按钮完成创建");

// The defaults make a complete household that did not move in. A test changes just the fields it
// is about, and {} stands for the plain case.
struct HouseholdEntries {
    QString prefix = QStringLiteral("A");
    QString category = QStringLiteral("非农业户口");
    QString head = QStringLiteral("张三");
    QString address = QStringLiteral("和平里一号");
    QString origin;  // typed after choosing "是" when not empty
};

// One person's entries in the order the form checks them.
struct PersonEntries {
    QString name = QStringLiteral("周九");
    QString relation = QStringLiteral("妻子");
    QString id = QStringLiteral("110101198005071234");
    QString sex = QStringLiteral("女");
    QString nation = QStringLiteral("汉族");
    QString native = QStringLiteral("河北");
    // The parts are spelled as the lists offer them, the month with a leading zero and the day
    // without. Joined they make the stored text: 1980, 05 and 7 give "1980057".
    QString year = QStringLiteral("1980");
    QString month = QStringLiteral("05");
    QString day = QStringLiteral("7");
    QString birthplace = QStringLiteral("北京");
    QString education = QStringLiteral("本科");
    QString marital = QStringLiteral("已婚");
    // Empty by default because the form accepts these three without text. The origin is the
    // exception when a person moves in, where it is required.
    QString occupation;
    QString employer;
    QString origin;
};

// The order is that of the form's checks, so filling up to a step leaves that step's check as the
// first to fail. Occupation and employer are not listed, as no check concerns them; fillPerson()
// types them after the loop.
const QStringList kPersonSteps = {
    QStringLiteral("name"),      QStringLiteral("relation"), QStringLiteral("id"),        QStringLiteral("sex"),
    QStringLiteral("nation"),    QStringLiteral("native"),   QStringLiteral("birthdate"), QStringLiteral("birthplace"),
    QStringLiteral("education"), QStringLiteral("marital"),  QStringLiteral("origin")};

// Finds the radio button by its caption, so the entries can say "女" instead of a control name. A
// caption that none of the named buttons bears gives false, which fails the calling test.
bool clickOption(QWidget* w, const QString& caption, const QStringList& names) {
    for (const QString& name : names) {
        if (text(w, name) == caption) {
            return click(w, name);
        }
    }
    return false;
}

// Fills the person form step by step; stops before the step named by stopAt.
bool fillPerson(QWidget* w, const PersonEntries& e, const QString& stopAt = QString()) {
    // In the head's form the name and relation come from the household form and are read-only.
    // Those two steps are then passed over, and e.name and e.relation are not used.
    const bool nameLocked = control<QLineEdit>(w, QStringLiteral("Text9"))->isReadOnly();
    for (const QString& step : kPersonSteps) {
        // An empty stopAt equals none of the steps, so the loop runs to its end.
        if (step == stopAt) {
            break;
        }
        // Stays true for a step with nothing to do, such as a locked name or an empty origin;
        // those must not count as failures.
        bool done = true;
        if (step == QLatin1String("name") && !nameLocked) {
            done = type(w, QStringLiteral("Text9"), e.name);
        } else if (step == QLatin1String("relation") && !nameLocked) {
            done = type(w, QStringLiteral("Text10"), e.relation);
        } else if (step == QLatin1String("id")) {
            done = type(w, QStringLiteral("Text1"), e.id);
        } else if (step == QLatin1String("sex")) {
            done = clickOption(w, e.sex, {QStringLiteral("Option1"), QStringLiteral("Option2")});
        } else if (step == QLatin1String("nation")) {
            done = type(w, QStringLiteral("Text2"), e.nation);
        } else if (step == QLatin1String("native")) {
            done = type(w, QStringLiteral("Text3"), e.native);
        } else if (step == QLatin1String("birthdate")) {
            // A part left empty stays unchosen.
            for (const auto& [list, item] :
                 {std::pair{QStringLiteral("Combo2"), e.year}, std::pair{QStringLiteral("Combo3"), e.month},
                  std::pair{QStringLiteral("Combo4"), e.day}}) {
                // Year, month and day are chosen in this order because the day list has no items
                // until a month is chosen. After a failed choice the remaining lists are left
                // alone.
                done = done && (item.isEmpty() || choose(w, list, item));
            }
        } else if (step == QLatin1String("birthplace")) {
            done = type(w, QStringLiteral("Text4"), e.birthplace);
        } else if (step == QLatin1String("education")) {
            done = choose(w, QStringLiteral("Combo1"), e.education);
        } else if (step == QLatin1String("marital")) {
            done = clickOption(w, e.marital, {QStringLiteral("Option3"), QStringLiteral("Option4")});
        } else if (step == QLatin1String("origin") && !e.origin.isEmpty()) {
            done = type(w, QStringLiteral("Text7"), e.origin);
        }
        if (!done) {
            return false;
        }
    }
    // These two are typed only on a complete fill; a fill that was told to stop leaves them empty.
    if (stopAt.isEmpty()) {
        return type(w, QStringLiteral("Text5"), e.occupation) && type(w, QStringLiteral("Text6"), e.employer);
    }
    return true;
}

bool fillHousehold(QWidget* home, const HouseholdEntries& e) {
    if (!type(home, QStringLiteral("Text5"), e.prefix) || !type(home, QStringLiteral("Text1"), e.head) ||
        !type(home, QStringLiteral("Text2"), e.address)) {
        return false;
    }
    // An empty category leaves the list unchosen, as it is in a new form.
    if (!e.category.isEmpty() && !choose(home, QStringLiteral("Combo1"), e.category)) {
        return false;
    }
    if (!e.origin.isEmpty()) {
        // The option has to be clicked first: the origin box is disabled until the clerk says that
        // the household moved in.
        return click(home, QStringLiteral("Option3")) && type(home, QStringLiteral("Text3"), e.origin);
    }
    return true;
}

// isVisibleTo() tells whether the control would be seen if the form were shown, so the answer does
// not depend on the form being on the screen at that moment.
bool visible(QWidget* w, const QString& name) {
    return control<QWidget>(w, name)->isVisibleTo(w);
}
// Qt counts a control as disabled when one of its parents is, so this also notices a disabled
// frame around an otherwise enabled box.
bool enabled(QWidget* w, const QString& name) {
    return control<QWidget>(w, name)->isEnabled();
}
bool readOnly(QWidget* w, const QString& name) {
    return control<QLineEdit>(w, name)->isReadOnly();
}
int maxLength(QWidget* w, const QString& name) {
    return characterLimit(control<QLineEdit>(w, name));
}

// The maximised flag alone would not show that the frame really covers the working area, so its
// size is compared with the viewport too. A parent that is no MDI frame gives false.
bool maximised(QWidget* w) {
    auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    return frame != nullptr && frame->isVisible() && frame->isMaximized() &&
           frame->size() == mainMenus().workspace()->viewport()->size();
}

// Returns the entries in list order, so one comparison covers their number, texts and sequence.
QStringList comboItems(QWidget* w, const QString& name) {
    auto* combo = control<QComboBox>(w, name);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

// The list keeps 31 entries for every month, and the days a month lacks read "-". With 28 days,
// entries 29 to 31 are dashes. A day thus keeps its position whatever the month.
QStringList dayList(int days) {
    QStringList items;
    for (int day = 1; day <= 31; ++day) {
        items << (day <= days ? QString::number(day) : QStringLiteral("-"));
    }
    return items;
}

// Builds a row in the column order of the persons table. Typed texts are trimmed, while chosen
// ones are taken as they are. Useful positions are 7 for the birth date, 12 for the household
// number, and 13 and 14 for the move-in date and origin. The caller passes the move-in date,
// because it is stored only together with an origin.
QStringList personRow(const PersonEntries& e, const QString& number, const QString& moveInDate) {
    return {e.name.trimmed(),
            e.id.trimmed(),
            e.relation.trimmed(),
            e.sex,
            e.birthplace.trimmed(),
            e.nation.trimmed(),
            e.native.trimmed(),
            e.year + e.month + e.day,
            e.education,
            e.marital,
            e.employer.trimmed(),
            e.occupation.trimmed(),
            number,
            moveInDate,
            e.origin.trimmed(),
            QString()};
}

}  // namespace

// Qt Test carries table columns in QVariant, which has to know these types. The macro must stand
// at global scope, after the structs are defined.
Q_DECLARE_METATYPE(HouseholdEntries)
Q_DECLARE_METATYPE(PersonEntries)

class RegistrationTest : public QObject {
    Q_OBJECT

  private:
    // Rebuilt around each test function and each data row. screenshots() also replaces it several
    // times within one run.
    std::unique_ptr<RegisterFixture> fixture;

    // Logs in and opens the household form through a menu or toolbar entry; null when the entry
    // cannot be triggered. The form takes its serial and date while opening, so a test must set
    // the clock and queue draws before this call.
    QWidget* openHouseholdForm(const QString& entry = QStringLiteral("ruhome")) {
        fixture->login();
        return triggerAction(entry) ? screen(QStringLiteral("frmhome")) : nullptr;
    }

    // The person form for a head, after the household form's "下一步".
    QWidget* openHeadForm(const HouseholdEntries& household = {}) {
        // The household form is hidden afterwards, not closed, which is what lets "上一步" return to
        // it.
        QWidget* home = openHouseholdForm();
        // The order of the terms matters: a null form ends the condition before it reaches
        // fillHousehold() or click().
        if (home == nullptr || !fillHousehold(home, household) || !click(home, QStringLiteral("Command3"))) {
            return nullptr;
        }
        return screen(QStringLiteral("frmpeople"));
    }

    // Gets there by really saving a head, so the register already holds one household and one
    // person, and a success message has been recorded. Tests that count rows or messages have to
    // allow for that.
    QWidget* openAfterCreateForm() {
        QWidget* people = openHeadForm();
        PersonEntries head;
        head.id = QStringLiteral("H-0001");
        if (people == nullptr || !fillPerson(people, head) || !click(people, QStringLiteral("Command4"))) {
            return nullptr;
        }
        return screen(QStringLiteral("frmpeople"));
    }

    // The verification screen, filled and confirmed: "添加" (Option1) or "迁入" (Option2).
    QWidget* openExistingForm(const QString& option, const QString& prefix = QStringLiteral("B"),
                              const QString& serial = QStringLiteral("1")) {
        // The default number B-1 has to be seeded first, by seedHouseholdB(). Without it the check
        // refuses the number, no person form opens and the result is null.
        fixture->login();
        if (!triggerAction(QStringLiteral("rupeople"))) {
            return nullptr;
        }
        QWidget* check = screen(QStringLiteral("frmxz1"));
        if (!type(check, QStringLiteral("Text1"), prefix) || !type(check, QStringLiteral("Text2"), serial) ||
            !click(check, option) || !click(check, QStringLiteral("Command1"))) {
            return nullptr;
        }
        return screen(QStringLiteral("frmpeople"));
    }

    // Any mode other than the first three names ends in the move-in branch, so "moveIn" is
    // recognised by being none of the others, and a misspelled mode would land there too.
    QWidget* openPersonForm(const QString& mode) {
        if (mode == QLatin1String("head")) {
            return openHeadForm();
        }
        if (mode == QLatin1String("afterCreate")) {
            return openAfterCreateForm();
        }
        return openExistingForm(mode == QLatin1String("add") ? QStringLiteral("Option1") : QStringLiteral("Option2"));
    }

    // Tests lean on these details: 李四 serves as the name already in the household, 女儿 as a
    // relation used twice, H-0002 as a head's number and M-0003 as one that belongs to a mere
    // member. The two persons are the base of the counts 2 and 3 seen later.
    void seedHouseholdB() {
        fixture->seedHousehold(
            household(QStringLiteral("B-1"), QStringLiteral("王五")),
            {person(QStringLiteral("H-0002"), QStringLiteral("王五"), QStringLiteral("B-1")),
             person(QStringLiteral("M-0003"), QStringLiteral("李四"), QStringLiteral("B-1"), QStringLiteral("女儿"))});
    }

    // A failing QVERIFY leaves only this helper. The failure is recorded and the test counts as
    // failed, but the caller goes on with its next line.
    void expectNoScreens() {
        QVERIFY(screen(QStringLiteral("frmhome")) == nullptr);
        QVERIFY(screen(QStringLiteral("frmpeople")) == nullptr);
        QVERIFY(screen(QStringLiteral("frmxz1")) == nullptr);
    }

  private Q_SLOTS:
    // Runs once before the first init(), so the registration screens are in place before any test
    // triggers a menu entry.
    void initTestCase() { registration::install(); }
    void init() { fixture = std::make_unique<RegisterFixture>(); }
    // Dropping the old fixture here means that the next init() does not build a new one while the
    // old one is still alive.
    void cleanup() { fixture.reset(); }

    // Household numbers

    void serialTakesDrawDayHourAndSeconds_data() {
        // The serial joins the draw times 100, one digit of the day, the first digit of the hour
        // and two digits of the seconds. A draw of 0.70 on the 22nd at 9:05:07 gives 70, 2, 9 and
        // 07, hence 702907. The minutes play no part.
        QTest::addColumn<QTime>("time");
        QTest::addColumn<double>("draw");
        QTest::addColumn<QString>("serial");
        QTest::newRow("two-digit draw") << QTime(9, 5, 7) << 0.70 << QStringLiteral("702907");
        // The draw is not padded, so the serial is shorter here: 7 with 2907 behind it makes five
        // characters.
        QTest::newRow("one-digit draw") << QTime(9, 5, 7) << 0.07 << QStringLiteral("72907");
        QTest::newRow("draw zero") << QTime(9, 5, 7) << 0.0 << QStringLiteral("02907");
        // 0.999 is cut to 99, not rounded up to 100, and the hour 23 contributes its first digit
        // 2. With day 2 and seconds 58 this makes 992258.
        QTest::newRow("highest draw") << QTime(23, 59, 58) << 0.999 << QStringLiteral("992258");
    }

    void serialTakesDrawDayHourAndSeconds() {
        QFETCH(QTime, time);
        QFETCH(double, draw);
        QFETCH(QString, serial);
        // Both are set before the form opens, since the serial is formed at that moment and not
        // when the household is saved.
        fixture->setNow(QDateTime(QDate(2026, 12, 22), time));
        fixture->queueRandom(draw);
        QWidget* home = openHouseholdForm();
        QVERIFY(home);
        QCOMPARE(text(home, QStringLiteral("Label3")), serial);
        QCOMPARE(text(home, QStringLiteral("Label7")), kDate);
    }

    // Household form

    void householdFormOpensLockedWithItsInitialState_data() {
        // The same form opens either way, but the status text differs by entry: "或" from the menu,
        // "、" from the toolbar.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("status");
        QTest::newRow("menu") << QStringLiteral("ruhome") << QStringLiteral("添加或迁入户口");
        QTest::newRow("toolbar") << QStringLiteral("Command1") << QStringLiteral("添加、迁入户口");
    }

    void householdFormOpensLockedWithItsInitialState() {
        QFETCH(QString, entry);
        QFETCH(QString, status);
        QWidget* home = openHouseholdForm(entry);
        QVERIFY(home);
        QCOMPARE(home->windowTitle(), QStringLiteral("户口登记表"));
        QCOMPARE(statusText(), status);
        QVERIFY(!actionEnabled(QStringLiteral("guanli")));
        QVERIFY(control<QRadioButton>(home, QStringLiteral("Option4"))->isChecked());
        QVERIFY(!control<QRadioButton>(home, QStringLiteral("Option3"))->isChecked());
        // No category is preselected, so a clerk who forgets it is refused instead of saving a
        // default.
        QCOMPARE(control<QComboBox>(home, QStringLiteral("Combo1"))->currentIndex(), -1);
        QCOMPARE(comboItems(home, QStringLiteral("Combo1")),
                 (QStringList{QStringLiteral("非农业户口"), QStringLiteral("农业户口"), QStringLiteral("农转非户口")}));
        // These controls are disabled at the start. Text3, the origin, opens only when the clerk
        // chooses "是", which the next test follows.
        for (const QString& name : {QStringLiteral("Frame2"), QStringLiteral("Text3"), QStringLiteral("Frame3"),
                                    QStringLiteral("Text4"), QStringLiteral("Command4"), QStringLiteral("Label13")}) {
            QVERIFY2(!enabled(home, name), qPrintable(name));
        }
        QVERIFY(!visible(home, QStringLiteral("Label19")));
        QVERIFY(!visible(home, QStringLiteral("Label20")));
        QVERIFY(visible(home, QStringLiteral("Label28")));
        QCOMPARE(maxLength(home, QStringLiteral("Text5")), 3);
        QCOMPARE(maxLength(home, QStringLiteral("Text1")), 20);
        QCOMPARE(maxLength(home, QStringLiteral("Text2")), 150);
        QCOMPARE(maxLength(home, QStringLiteral("Text3")), 150);
    }

    // Choosing that the household moved in fills in the date, opens the origin and puts the focus
    // there. Choosing the opposite takes both texts away again, so an origin typed by mistake
    // cannot be saved.
    void moveInChoiceSwitchesTheOriginAndItsDate() {
        QWidget* home = openHouseholdForm();
        QVERIFY(click(home, QStringLiteral("Option3")));
        QCOMPARE(text(home, QStringLiteral("Label9")), kDate);
        QVERIFY(enabled(home, QStringLiteral("Text3")));
        QVERIFY(visible(home, QStringLiteral("Label19")));
        QCOMPARE(focusedControl(home), QStringLiteral("Text3"));
        QVERIFY(type(home, QStringLiteral("Text3"), QStringLiteral("上海")));

        QVERIFY(click(home, QStringLiteral("Option4")));
        QCOMPARE(text(home, QStringLiteral("Label9")), QString());
        QCOMPARE(text(home, QStringLiteral("Text3")), QString());
        QVERIFY(!enabled(home, QStringLiteral("Text3")));
        QVERIFY(!visible(home, QStringLiteral("Label19")));

        // The clock is moved while the form is open. The date shown next is the new one, so it is
        // taken at the click and not when the form was loaded.
        fixture->setNow(QDateTime(QDate(2027, 1, 5), QTime(8, 0, 0)));
        QVERIFY(click(home, QStringLiteral("Option3")));
        QCOMPARE(text(home, QStringLiteral("Label9")), QStringLiteral("2027-1-5"));
    }

    void householdFormRefusesIncompleteEntries_data() {
        QTest::addColumn<HouseholdEntries>("entries");
        QTest::addColumn<bool>("moveIn");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("focus");
        // Each entry set below adds one field to the one before, so in each row the named field is
        // the first that is still missing.
        HouseholdEntries none;
        none.prefix.clear();
        none.category.clear();
        none.head.clear();
        none.address.clear();
        HouseholdEntries prefixOnly = none;
        prefixOnly.prefix = QStringLiteral("A");
        HouseholdEntries withCategory = prefixOnly;
        withCategory.category = QStringLiteral("农业户口");
        HouseholdEntries withHead = withCategory;
        withHead.head = QStringLiteral("张三");
        HouseholdEntries withAddress = withHead;
        // Three blanks are enough to pass the address check, so the refusal moves on to the
        // origin.
        withAddress.address = QStringLiteral("   ");
        // Every row chooses "是" without an origin, so the origin is missing throughout. It is
        // named only in the last row, which shows that it is checked after all the others.
        QTest::newRow("prefix") << none << true << QStringLiteral("请输入户号前缀") << kApplicationTitle
                                << QStringLiteral("Text5");
        // For the category the focus is expected to stay on the button that was clicked; the other
        // rows move it to the box in question.
        QTest::newRow("category") << prefixOnly << true << QStringLiteral("请选择户别") << QStringLiteral("警告")
                                  << QStringLiteral("Command3");
        QTest::newRow("head") << withCategory << true << QStringLiteral("请输入户主姓名") << QStringLiteral("警告")
                              << QStringLiteral("Text1");
        QTest::newRow("address") << withHead << true << QStringLiteral("请输入家庭住址") << QStringLiteral("警告")
                                 << QStringLiteral("Text2");
        QTest::newRow("origin after 是, blank address passes")
            << withAddress << true << QStringLiteral("请输入由何地迁入") << QStringLiteral("警告")
            << QStringLiteral("Text3");
    }

    void householdFormRefusesIncompleteEntries() {
        QFETCH(HouseholdEntries, entries);
        QFETCH(bool, moveIn);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, focus);
        QWidget* home = openHouseholdForm();
        // Typed here instead of through fillHousehold(), which would click "是" only together with
        // an origin; these rows need the choice without one.
        for (const auto& [name, value] :
             {std::pair{QStringLiteral("Text5"), entries.prefix}, std::pair{QStringLiteral("Text1"), entries.head},
              std::pair{QStringLiteral("Text2"), entries.address}}) {
            if (!value.isEmpty()) {
                QVERIFY(type(home, name, value));
            }
        }
        if (!entries.category.isEmpty()) {
            QVERIFY(choose(home, QStringLiteral("Combo1"), entries.category));
        }
        if (moveIn) {
            QVERIFY(click(home, QStringLiteral("Option3")));
        }
        QVERIFY(click(home, QStringLiteral("Command3")));
        // Exactly one message, however many fields are missing: the first refusal ends the
        // checking.
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().text, message);
        QCOMPARE(fixture->lastMessage().title, title);
        QCOMPARE(screen(QStringLiteral("frmhome")), home);
        QVERIFY(home->isVisible());
        QCOMPARE(focusedControl(home), focus);
        QVERIFY(screen(QStringLiteral("frmpeople")) == nullptr);
        QCOMPARE(text(home, QStringLiteral("Text1")), entries.head);
    }

    void takenNumberStartsAFreshFormWithANewSerial() {
        // This is the number the form is about to draw. The prefix typed later is " a ", so the
        // comparison has to drop blanks and ignore case to see the clash with A-502907.
        fixture->seedHousehold(household(QStringLiteral("A-") + kSerial, QStringLiteral("王五")));
        // The first draw is for the form opened below, the second for the form that replaces it:
        // 0.31 gives 31 in front of the same 2907.
        fixture->queueRandom(0.5);
        fixture->queueRandom(0.31);
        QWidget* home = openHouseholdForm();
        QCOMPARE(text(home, QStringLiteral("Label3")), kSerial);
        // Incomplete entries: the number is tested before them.
        QVERIFY(type(home, QStringLiteral("Text5"), QStringLiteral(" a ")));
        QVERIFY(type(home, QStringLiteral("Text1"), QStringLiteral("张三")));
        QVERIFY(click(home, QStringLiteral("Command3")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("此户号已存在，点击确定后系统会自动生成新的户号尾数"));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QWidget* fresh = screen(QStringLiteral("frmhome"));
        // The form is replaced, not refilled. After this point home serves for comparing pointers
        // only; further work goes through fresh.
        QVERIFY(fresh && fresh != home);
        QCOMPARE(text(fresh, QStringLiteral("Label3")), QStringLiteral("312907"));
        QCOMPARE(text(fresh, QStringLiteral("Text5")), QString());
        QCOMPARE(text(fresh, QStringLiteral("Text1")), QString());
        QVERIFY(control<QRadioButton>(fresh, QStringLiteral("Option4"))->isChecked());
        QVERIFY(screen(QStringLiteral("frmpeople")) == nullptr);
        QCOMPARE(fixture->rows(RegisterTable::Households).size(), 1);
    }

    // Another workstation registers the same number while the head is being entered: the save is
    // refused as the number's check refuses it, a new serial is drawn with every entry kept, and the
    // next save registers the household under it.
    void numberTakenMeanwhileGetsANewSerial() {
        fixture->queueRandom(0.5);
        fixture->queueRandom(0.31);
        QWidget* people = openHeadForm();
        QVERIFY(people != nullptr);
        // Seeded after the household form has accepted the number, so it is the save, not that
        // earlier check, that runs into the clash.
        fixture->seedHousehold(household(QStringLiteral("A-") + kSerial, QStringLiteral("王五")));
        PersonEntries head;
        head.id = QStringLiteral("H-0001");
        QVERIFY(fillPerson(people, head));
        QVERIFY(click(people, QStringLiteral("Command4")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("此户号已存在，点击确定后系统会自动生成新的户号尾数"));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        // Here the person form is kept, unlike after a clash on the household form, so the head's
        // entries survive.
        QCOMPARE(screen(QStringLiteral("frmpeople")), people);
        QCOMPARE(text(people, QStringLiteral("Label4")), QStringLiteral("312907"));
        // The hidden household form has to show the new serial too, otherwise going back would
        // bring up the old number.
        QCOMPARE(text(screen(QStringLiteral("frmhome")), QStringLiteral("Label3")), QStringLiteral("312907"));
        QCOMPARE(text(people, QStringLiteral("Text1")), head.id);
        QVERIFY(click(people, QStringLiteral("Command4")));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        const auto households = fixture->rows(RegisterTable::Households);
        // One is the household seeded under the old number, the other the new one, which comes
        // last and carries the second serial.
        QCOMPARE(households.size(), 2);
        QCOMPARE(households.last()[2], QStringLiteral("A-312907"));
    }

    void householdResetAndCancel() {
        QWidget* home = openHouseholdForm();
        QVERIFY(fillHousehold(home, {}));
        // Draw and clock are set before the click that reads them. 12 for the draw, 4 for the day,
        // 1 for the hour 10 and 12 for the seconds make 124112.
        fixture->queueRandom(0.12);
        fixture->setNow(QDateTime(QDate(2027, 3, 4), QTime(10, 11, 12)));
        QVERIFY(click(home, QStringLiteral("Command2")));
        QWidget* fresh = screen(QStringLiteral("frmhome"));
        // Resetting opens a new form, so the old pointer is only compared; texts are read from
        // fresh.
        QVERIFY(fresh && fresh != home);
        QCOMPARE(text(fresh, QStringLiteral("Label3")), QStringLiteral("124112"));
        QCOMPARE(text(fresh, QStringLiteral("Label7")), QStringLiteral("2027-3-4"));
        QCOMPARE(text(fresh, QStringLiteral("Text2")), QString());
        QCOMPARE(statusText(), QStringLiteral("添加或迁入户口"));

        QVERIFY(click(fresh, QStringLiteral("Command1")));
        expectNoScreens();
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        QVERIFY(actionEnabled(QStringLiteral("guanli")));
    }

    // A whole new household

    void wholeNewHouseholdIsWrittenAsTypedAndTrimmed() {
        // Nearly every text has blanks around it, to show where they are dropped. The number and
        // the person's row are trimmed, while the household's row keeps head, address and origin
        // as typed.
        HouseholdEntries h;
        h.prefix = QStringLiteral(" Z ");
        h.category = QStringLiteral("农业户口");
        h.head = QStringLiteral(" O'Brien \"张\" ");
        // A backslash, a percent sign and a character that needs two UTF-16 units all have to
        // reach the register unchanged.
        h.address = QStringLiteral(" 北京路 1号 \\ 100% 𠀀 ");
        h.origin = QStringLiteral(" 上海 ");
        QWidget* people = openHeadForm(h);
        QVERIFY(people);
        QVERIFY(!screen(QStringLiteral("frmhome"))->isVisible());
        QCOMPARE(people->windowTitle(), QStringLiteral("人口登记表（添加户主）"));
        // The prefix is trimmed when it is handed over, so the number begins with "Z" and not with
        // a blank.
        QCOMPARE(text(people, QStringLiteral("Label2")), QStringLiteral("Z"));
        QCOMPARE(text(people, QStringLiteral("Label4")), kSerial);
        QCOMPARE(text(people, QStringLiteral("Text9")), h.head.trimmed());
        QVERIFY(readOnly(people, QStringLiteral("Text9")));
        QCOMPARE(text(people, QStringLiteral("Text10")), QStringLiteral("户主"));
        // The same two parts are also kept in the session, without the separator.
        QCOMPARE(session().NewHouseholdPrefix, QStringLiteral("Z"));
        QCOMPARE(session().NewHouseholdSerial, kSerial);

        PersonEntries head;
        // The form has name and relation locked and fillPerson() skips them. They are set all the
        // same because personRow() builds the expected row from this struct.
        head.name = h.head;
        head.relation = QStringLiteral("户主");
        head.id = QStringLiteral(" 11010119800507123X ");
        head.sex = QStringLiteral("男");
        head.nation = QStringLiteral(" 汉族 ");
        head.native = QStringLiteral(" 河'北 ");
        head.birthplace = QStringLiteral(" 北京 ");
        head.occupation = QStringLiteral(" 工程师 ");
        head.employer = QStringLiteral(" 某厂 ");
        QVERIFY(fillPerson(people, head));
        QVERIFY(click(people, QStringLiteral("Command4")));
        QCOMPARE(fixture->lastMessage().text, kCreated);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));

        const QString number = QStringLiteral("Z-") + kSerial;
        // The two dates are the registration date and the move-in date, equal here because both
        // were taken on the same day. The origin keeps its blanks.
        QCOMPARE(fixture->rows(RegisterTable::Households),
                 (QList<QStringList>{{h.category, h.head, number, h.address, kDate, kDate, h.origin, QString()}}));

        QWidget* more = screen(QStringLiteral("frmpeople"));
        // After the save a second form stands ready for the next person of the same household,
        // with nothing left of the head's name or relation.
        QVERIFY(more && more != people);
        QCOMPARE(more->windowTitle(), QStringLiteral("人口登记表（添加人口）"));
        QCOMPARE(text(more, QStringLiteral("Label2")) + QStringLiteral("-") + text(more, QStringLiteral("Label4")),
                 number);
        QCOMPARE(text(more, QStringLiteral("Text9")), QString());
        QCOMPARE(text(more, QStringLiteral("Text10")), QString());
        QVERIFY(!readOnly(more, QStringLiteral("Text9")));
        QVERIFY(visible(more, QStringLiteral("Label6")));
        QVERIFY(visible(more, QStringLiteral("Command7")) && !visible(more, QStringLiteral("Command3")));
        // Command4 saves a head and Command1 goes back to the household form. Neither makes sense
        // once the household is written, so only Command6 remains for saving.
        QVERIFY(!enabled(more, QStringLiteral("Command4")));
        QVERIFY(!enabled(more, QStringLiteral("Command1")));
        QVERIFY(enabled(more, QStringLiteral("Command6")));

        PersonEntries wife;
        wife.name = QStringLiteral(" 李四 ");
        wife.relation = QStringLiteral(" 妻子 ");
        wife.id = QStringLiteral("220");
        // A two-digit month and day give the eight characters 19821225, in contrast to the head's
        // seven.
        wife.year = QStringLiteral("1982");
        wife.month = QStringLiteral("12");
        wife.day = QStringLiteral("25");
        // The origin brings a move-in date with it, as the expected row below shows; the son has
        // neither.
        wife.origin = QStringLiteral(" 天津 ");
        QVERIFY(fillPerson(more, wife));
        QVERIFY(click(more, QStringLiteral("Command6")));
        QCOMPARE(fixture->lastMessage().text, kAddedAfterCreate);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));

        QWidget* third = screen(QStringLiteral("frmpeople"));
        QVERIFY(third && third != more);
        QCOMPARE(third->windowTitle(), QStringLiteral("人口登记表（添加人口）"));
        PersonEntries son;
        son.name = QStringLiteral("张小");
        son.relation = QStringLiteral("儿子");
        son.id = QStringLiteral("330");
        son.sex = QStringLiteral("男");
        son.marital = QStringLiteral("未婚");
        QVERIFY(fillPerson(third, son));
        QVERIFY(click(third, QStringLiteral("Command6")));
        QCOMPARE(fixture->lastMessage().text, kAddedAfterCreate);

        // The form opened after the third save is left without entries, and leaving it adds no
        // row.
        QVERIFY(click(screen(QStringLiteral("frmpeople")), QStringLiteral("Command2")));
        expectNoScreens();
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        QVERIFY(actionEnabled(QStringLiteral("guanli")));

        // The head has no move-in date although the household has one, because no origin was typed
        // for the person. The rows come in the order of saving.
        QCOMPARE(fixture->rows(RegisterTable::Persons),
                 (QList<QStringList>{personRow(head, number, QString()), personRow(wife, number, kDate),
                                     personRow(son, number, QString())}));
        // The day is stored unpadded, so the length varies: "1980057" has seven characters and
        // "19821225" eight.
        QCOMPARE(fixture->rows(RegisterTable::Persons)[0][7].size(), 7);
        QCOMPARE(fixture->rows(RegisterTable::Persons)[1][7].size(), 8);
    }

    void householdWithoutMoveInHasEmptyOriginTexts() {
        QWidget* people = openHeadForm();
        PersonEntries head;
        head.origin = QStringLiteral("广州");
        QVERIFY(fillPerson(people, head));
        // The dates are those of the screens' loads, not of the saving.
        fixture->setNow(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)));
        QVERIFY(click(people, QStringLiteral("Command4")));
        const auto households = fixture->rows(RegisterTable::Households);
        QCOMPARE(households.size(), 1);
        // Position 4 holds the registration date. The move-in date and origin that follow stay
        // empty, and so does the last column.
        QCOMPARE(households[0][4], kDate);
        QCOMPARE(households[0].mid(5), (QStringList{QString(), QString(), QString()}));
        // The head's own origin is independent of the household's.
        const auto persons = fixture->rows(RegisterTable::Persons);
        QCOMPARE(persons[0][2], QStringLiteral("户主"));
        QCOMPARE(persons[0][0], QStringLiteral("张三"));
        // Positions 13 and 14 are the person's move-in date and origin, filled here although the
        // household's own are empty.
        QCOMPARE(persons[0].mid(13, 2), (QStringList{kDate, QStringLiteral("广州")}));
    }

    // Two blanks are not an empty prefix, so the form lets them pass, and trimming then leaves
    // nothing. The number becomes "-502907", both for the household and for the person.
    void blankPrefixGivesANumberStartingWithTheSeparator() {
        HouseholdEntries h;
        h.prefix = QStringLiteral("  ");
        QWidget* people = openHeadForm(h);
        QVERIFY(people);
        QCOMPARE(text(people, QStringLiteral("Label2")), QString());
        QVERIFY(fillPerson(people, {}));
        QVERIFY(click(people, QStringLiteral("Command4")));
        QCOMPARE(fixture->rows(RegisterTable::Households)[0][2], QStringLiteral("-") + kSerial);
        QCOMPARE(fixture->rows(RegisterTable::Persons)[0][12], QStringLiteral("-") + kSerial);
    }

    // Every registration screen takes the whole working area, also when shown again after "上一步".
    void screensFillTheWorkingArea() {
        seedHouseholdB();
        QWidget* people = openHeadForm();
        QVERIFY(people);
        QVERIFY(maximised(people));
        // Goes back to the household form, which has been hidden since the person form opened and
        // has to fill the area again when shown.
        QVERIFY(click(people, QStringLiteral("Command1")));
        QWidget* home = screen(QStringLiteral("frmhome"));
        QVERIFY(maximised(home));
        QVERIFY(click(home, QStringLiteral("Command3")));
        QVERIFY(maximised(people));
        // Shown again, the person form starts where a fresh one does, not on a button.
        QCOMPARE(focusedControl(people), QStringLiteral("Text1"));
        QVERIFY(click(people, QStringLiteral("Command2")));
        // Qt adds the title of a maximised MDI window to that of the main window. Once the screens
        // are closed the plain title has to be back.
        QCOMPARE(mainMenus().window()->windowTitle(), QStringLiteral("户籍管理系统"));

        QVERIFY(triggerAction(QStringLiteral("rupeople")));
        QWidget* check = screen(QStringLiteral("frmxz1"));
        QVERIFY(maximised(check));
        QCOMPARE(focusedControl(check), QStringLiteral("Text1"));
        // The && chain stops at the first step that fails, so the confirming click is not made on
        // a half-filled screen.
        QVERIFY(type(check, QStringLiteral("Text1"), QStringLiteral("B")) &&
                type(check, QStringLiteral("Text2"), QStringLiteral("1")) && click(check, QStringLiteral("Option2")) &&
                click(check, QStringLiteral("Command1")));
        QVERIFY(maximised(screen(QStringLiteral("frmpeople"))));
    }

    void goingBackAndForwardHandsOverTheNewEntries() {
        QWidget* people = openHeadForm();
        // Typed before going back, to show later that the hidden person form keeps its own
        // entries.
        QVERIFY(type(people, QStringLiteral("Text1"), QStringLiteral("ID-77")));
        QVERIFY(click(people, QStringLiteral("Command1")));
        QWidget* home = screen(QStringLiteral("frmhome"));
        QVERIFY(home->isVisible());
        QVERIFY(!people->isVisible());
        // Going back does not draw again; the serial stays the one the household was opened with.
        QCOMPARE(text(home, QStringLiteral("Label3")), kSerial);
        QCOMPARE(text(home, QStringLiteral("Text1")), QStringLiteral("张三"));

        QVERIFY(type(home, QStringLiteral("Text5"), QStringLiteral("Q")));
        QVERIFY(choose(home, QStringLiteral("Combo1"), QStringLiteral("农转非户口")));
        QVERIFY(type(home, QStringLiteral("Text1"), QStringLiteral("赵六 ")));
        QVERIFY(type(home, QStringLiteral("Text2"), QStringLiteral("新地址")));
        QVERIFY(click(home, QStringLiteral("Command3")));
        // The same person form comes back, and only what belongs to the household is replaced:
        // prefix and head are new, the identity number is still there.
        QCOMPARE(screen(QStringLiteral("frmpeople")), people);
        QVERIFY(people->isVisible());
        QCOMPARE(text(people, QStringLiteral("Text1")), QStringLiteral("ID-77"));
        QCOMPARE(text(people, QStringLiteral("Label2")), QStringLiteral("Q"));
        QCOMPARE(text(people, QStringLiteral("Text9")), QStringLiteral("赵六"));

        PersonEntries head;
        // fillPerson() types the number anew, so it is given the value the form already shows.
        head.id = QStringLiteral("ID-77");
        QVERIFY(fillPerson(people, head));
        QVERIFY(click(people, QStringLiteral("Command4")));
        const auto households = fixture->rows(RegisterTable::Households);
        QCOMPARE(households.size(), 1);
        // The blank after "赵六 " is kept in the household's row, while the person's row checked
        // next has the trimmed name.
        QCOMPARE(households[0].mid(0, 4), (QStringList{QStringLiteral("农转非户口"), QStringLiteral("赵六 "),
                                                       QStringLiteral("Q-") + kSerial, QStringLiteral("新地址")}));
        QCOMPARE(fixture->rows(RegisterTable::Persons)[0][0], QStringLiteral("赵六"));
    }

    // "重置" on the household form draws a new number; the hidden person form keeps its own entries
    // and shows the new number once "下一步" hands over again.
    void householdResetLeavesTheHiddenPersonFormAlone() {
        QWidget* people = openHeadForm();
        QVERIFY(type(people, QStringLiteral("Text1"), QStringLiteral("ID-88")));
        QVERIFY(click(people, QStringLiteral("Command1")));
        // Queued for the reset that follows: 40 in front of the unchanged 2907 makes 402907.
        fixture->queueRandom(0.4);
        QVERIFY(click(screen(QStringLiteral("frmhome")), QStringLiteral("Command2")));
        // Fetched again because the reset has replaced the household form. The person form, in
        // contrast, must still be the same object.
        QWidget* home = screen(QStringLiteral("frmhome"));
        QCOMPARE(text(home, QStringLiteral("Label3")), QStringLiteral("402907"));
        QCOMPARE(screen(QStringLiteral("frmpeople")), people);
        QVERIFY(!people->isVisible());

        HouseholdEntries entries;
        entries.head = QStringLiteral("钱七");
        QVERIFY(fillHousehold(home, entries));
        QVERIFY(click(home, QStringLiteral("Command3")));
        QCOMPARE(screen(QStringLiteral("frmpeople")), people);
        QVERIFY(people->isVisible());
        QCOMPARE(text(people, QStringLiteral("Text1")), QStringLiteral("ID-88"));
        QCOMPARE(text(people, QStringLiteral("Label4")), QStringLiteral("402907"));
        QCOMPARE(text(people, QStringLiteral("Text9")), QStringLiteral("钱七"));
    }

    // The hidden person form must go as well: left behind, it would stay open with entries for a
    // household that was given up.
    void cancelWhileThePersonFormIsHiddenClosesBoth() {
        QWidget* people = openHeadForm();
        QVERIFY(click(people, QStringLiteral("Command1")));
        QVERIFY(click(screen(QStringLiteral("frmhome")), QStringLiteral("Command1")));
        expectNoScreens();
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        QVERIFY(fixture->rows(RegisterTable::Households).isEmpty());
    }

    void failedCreationWritesNothingAndKeepsTheEntries() {
        QWidget* people = openHeadForm();
        QVERIFY(fillPerson(people, {}));
        // The household and its head are written in one save. Making the head's insert fail shows
        // that the household's row does not stay behind on its own.
        faults::failOn(QStringLiteral("人口表"), faults::Statement::Insert);
        QVERIFY(click(people, QStringLiteral("Command4")));
        // Lifted before the second attempt, which has to succeed from the same form with nothing
        // retyped.
        faults::clearAll();
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY(fixture->rows(RegisterTable::Households).isEmpty());
        QVERIFY(fixture->rows(RegisterTable::Persons).isEmpty());
        QCOMPARE(screen(QStringLiteral("frmpeople")), people);
        QCOMPARE(people->windowTitle(), QStringLiteral("人口登记表（添加户主）"));
        QCOMPARE(text(people, QStringLiteral("Text1")), PersonEntries{}.id);

        QVERIFY(click(people, QStringLiteral("Command4")));
        QCOMPARE(fixture->lastMessage().text, kCreated);
        // One row each after two attempts: the failed one has left nothing that could clash with
        // the number or be counted twice.
        QCOMPARE(fixture->rows(RegisterTable::Households).size(), 1);
        QCOMPARE(fixture->rows(RegisterTable::Persons).size(), 1);
    }

    // Person form

    void personFormModes_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("household");
        QTest::addColumn<QString>("reset");
        QTest::addColumn<QString>("saving");
        QTest::addColumn<bool>("originOpen");
        QTest::addColumn<QString>("frameCaption");
        // The session's mode is AddingToExisting for "add" and Head for the other three, the
        // move-in form included, so it cannot tell all four apart.
        QTest::addColumn<PersonFormRequest>("formMode");
        QTest::newRow("head") << QStringLiteral("head") << QStringLiteral("人口登记表（添加户主）")
                              << QStringLiteral("A-") + kSerial << QStringLiteral("Command3")
                              << QStringLiteral("Command4") << true << QStringLiteral("迁入信息 [选填项]")
                              << PersonFormRequest::Head;
        QTest::newRow("after create") << QStringLiteral("afterCreate") << QStringLiteral("人口登记表（添加人口）")
                                      << QStringLiteral("A-") + kSerial << QStringLiteral("Command7")
                                      << QStringLiteral("Command6") << true << QStringLiteral("迁入信息 [选填项]")
                                      << PersonFormRequest::Head;
        QTest::newRow("add") << QStringLiteral("add") << QStringLiteral("人口登记表（添加人口）")
                             << QStringLiteral("B-1") << QStringLiteral("Command10") << QStringLiteral("Command6")
                             << false << QStringLiteral("迁入信息 [选填项]") << PersonFormRequest::AddingToExisting;
        QTest::newRow("move in") << QStringLiteral("moveIn") << QStringLiteral("人口登记表（迁入人口）")
                                 << QStringLiteral("B-1") << QStringLiteral("Command8") << QStringLiteral("Command9")
                                 << true << QStringLiteral("迁入信息") << PersonFormRequest::Head;
    }

    // Opens the person form in each mode and goes through the controls that differ. Most
    // expectations follow from two table values, the reset button and the saving button, or from
    // whether the mode is the head's.
    void personFormModes() {
        QFETCH(QString, mode);
        QFETCH(QString, caption);
        QFETCH(QString, household);
        QFETCH(QString, reset);
        QFETCH(QString, saving);
        QFETCH(bool, originOpen);
        QFETCH(QString, frameCaption);
        QFETCH(PersonFormRequest, formMode);
        // Needed for the two modes that start from B-1; the head modes create their own household
        // under the prefix A.
        seedHouseholdB();
        QWidget* people = openPersonForm(mode);
        QVERIFY(people);
        QCOMPARE(people->windowTitle(), caption);
        QCOMPARE(text(people, QStringLiteral("Label2")) + QStringLiteral("-") + text(people, QStringLiteral("Label4")),
                 household);
        QCOMPARE(session().PersonFormMode, formMode);
        const bool head = mode == QLatin1String("head");
        // A head's name and relation are already given, so typing begins at the identity number.
        // In the other modes it begins at the name.
        QCOMPARE(focusedControl(people), head ? QStringLiteral("Text1") : QStringLiteral("Text9"));
        QCOMPARE(readOnly(people, QStringLiteral("Text9")), head);
        QCOMPARE(readOnly(people, QStringLiteral("Text10")), head);
        QCOMPARE(text(people, QStringLiteral("Text10")), head ? QStringLiteral("户主") : QString());
        QCOMPARE(visible(people, QStringLiteral("Label6")), !head);
        QCOMPARE(visible(people, QStringLiteral("Label8")), !head);
        QCOMPARE(visible(people, QStringLiteral("Label37")), mode == QLatin1String("moveIn"));
        for (const QString& button : {QStringLiteral("Command3"), QStringLiteral("Command7"),
                                      QStringLiteral("Command10"), QStringLiteral("Command8")}) {
            // Of the four reset buttons exactly the one for this mode is visible and enabled.
            QCOMPARE(visible(people, button), button == reset);
            QCOMPARE(enabled(people, button), button == reset);
        }
        QCOMPARE(enabled(people, QStringLiteral("Command4")), saving == QLatin1String("Command4"));
        QCOMPARE(enabled(people, QStringLiteral("Command6")), saving == QLatin1String("Command6"));
        QCOMPARE(enabled(people, QStringLiteral("Command9")), saving == QLatin1String("Command9"));
        // Command6 and Command9 replace each other: the first is hidden when moving in. In the
        // head's form Command6 is visible but disabled.
        QCOMPARE(visible(people, QStringLiteral("Command6")), saving != QLatin1String("Command9"));
        QCOMPARE(visible(people, QStringLiteral("Command9")), saving == QLatin1String("Command9"));
        QCOMPARE(enabled(people, QStringLiteral("Command1")), head);
        QVERIFY(enabled(people, QStringLiteral("Command2")));
        QCOMPARE(enabled(people, QStringLiteral("Text7")), originOpen);
        QCOMPARE(enabled(people, QStringLiteral("Frame4")), originOpen);
        QCOMPARE(control<QGroupBox>(people, QStringLiteral("Frame4"))->title(), frameCaption);
        QCOMPARE(text(people, QStringLiteral("Label23")), kDate);
        for (const QString& name : {QStringLiteral("Command5"), QStringLiteral("Frame5"), QStringLiteral("Text8")}) {
            QVERIFY(!enabled(people, name));
        }
        // The years run from 1900 to 2050 with both ends included, which makes 151 entries.
        QCOMPARE(control<QComboBox>(people, QStringLiteral("Combo2"))->count(), 151);
        QCOMPARE(comboItems(people, QStringLiteral("Combo2")).first(), QStringLiteral("1900"));
        QCOMPARE(comboItems(people, QStringLiteral("Combo2")).last(), QStringLiteral("2050"));
        for (const QString& list : {QStringLiteral("Combo1"), QStringLiteral("Combo2"), QStringLiteral("Combo3")}) {
            QCOMPARE(control<QComboBox>(people, list)->currentIndex(), -1);
        }
        // The day list has no entries at all until a month is chosen.
        QCOMPARE(control<QComboBox>(people, QStringLiteral("Combo4"))->count(), 0);
        const QList<std::pair<QString, int>> limits = {
            {QStringLiteral("Text9"), 20}, {QStringLiteral("Text10"), 10}, {QStringLiteral("Text1"), 22},
            {QStringLiteral("Text2"), 20}, {QStringLiteral("Text3"), 20},  {QStringLiteral("Text4"), 20},
            {QStringLiteral("Text5"), 20}, {QStringLiteral("Text6"), 100}, {QStringLiteral("Text7"), 150}};
        for (const auto& [box, limit] : limits) {
            QCOMPARE(maxLength(people, box), limit);
        }

        // "退出" leaves every mode for the idle main window, the household form included.
        QVERIFY(click(people, QStringLiteral("Command2")));
        expectNoScreens();
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        QVERIFY(actionEnabled(QStringLiteral("guanli")));
        // Leaving the form does not put the session's mode back; after "add" it still reads
        // AddingToExisting.
        QCOMPARE(session().PersonFormMode, formMode);
    }

    void personChecksRunInOrder_data() {
        // The broken column names the step before which filling stops. The fields ahead of it are
        // filled, possibly with a wrong value, and all those from it on are empty, so the expected
        // message must come from the earliest check that fails.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("broken");
        QTest::addColumn<PersonEntries>("entries");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("emptied");
        const PersonEntries plain;
        PersonEntries sameName = plain;
        sameName.name = QStringLiteral(" 李四 ");
        PersonEntries headRelation = plain;
        headRelation.relation = QStringLiteral("户主");
        PersonEntries paddedHead = plain;
        paddedHead.relation = QStringLiteral(" 户主 ");
        PersonEntries takenId = plain;
        // The same number as the seeded X-0009, in small letters and with blanks, so the
        // comparison has to ignore both.
        takenId.id = QStringLiteral(" x-0009 ");
        PersonEntries noDay = plain;
        noDay.year = QStringLiteral("1981");
        noDay.month = QStringLiteral("02");
        // February 1981 has 28 days, so the entries for 29 to 31 are dashes. The dash can be
        // chosen, but it counts as no day.
        noDay.day = QStringLiteral("-");
        // Year and day are left unchosen while the month stays 05; a date with any part open is
        // refused.
        PersonEntries monthOnly = plain;
        monthOnly.year.clear();
        monthOnly.day.clear();
        PersonEntries dayUnchosen = plain;
        dayUnchosen.day.clear();
        const QString stay;  // the focus stays on the saving button

        QTest::newRow("1 name") << "add"
                                << "name" << plain << "请输入姓名"
                                << "Text9" << false;
        // Filling stops at the relation, so the relation is missing as well. The message about the
        // name shows which is looked at first.
        QTest::newRow("2 name in household") << "add"
                                             << "relation" << sameName << "此户中已有此人，不能重复添加"
                                             << "Text9" << true;
        QTest::newRow("3 relation") << "add"
                                    << "relation" << plain << "请输入与户主关系"
                                    << "Text10" << false;
        QTest::newRow("4 second head") << "moveIn"
                                       << "id" << headRelation << "户主已存在，请重新输入"
                                       << "Text10" << true;
        // Blanks around "户主" do not hide a second head from the check.
        QTest::newRow("4 second head with blanks") << "add"
                                                   << "id" << paddedHead << "户主已存在，请重新输入"
                                                   << "Text10" << true;
        QTest::newRow("5 id") << "add"
                              << "id" << plain << "请输入身份证号"
                              << "Text1" << false;
        // A person who has moved out still occupies the identity number.
        QTest::newRow("6 id of a moved-out person") << "add"
                                                    << "sex" << takenId << "此身份证号已存在，不能重复添加"
                                                    << "Text1" << true;
        QTest::newRow("7 sex") << "add"
                               << "sex" << plain << "请选择性别" << stay << false;
        QTest::newRow("8 nation") << "add"
                                  << "nation" << plain << "请输入民族"
                                  << "Text2" << false;
        QTest::newRow("9 native place") << "add"
                                        << "native" << plain << "请输入籍贯"
                                        << "Text3" << false;
        QTest::newRow("10 birth date") << "add"
                                       << "birthdate" << plain << "请选择出生日期" << stay << false;
        QTest::newRow("10 day that the month lacks") << "add"
                                                     << "birthplace" << noDay << "请选择出生日期" << stay << false;
        QTest::newRow("10 month without a year") << "add"
                                                 << "birthplace" << monthOnly << "请选择出生日期" << stay << false;
        QTest::newRow("10 year and month without a day")
            << "add"
            << "birthplace" << dayUnchosen << "请选择出生日期" << stay << false;
        QTest::newRow("11 birthplace") << "add"
                                       << "birthplace" << plain << "请输入出生地"
                                       << "Text4" << false;
        QTest::newRow("12 education") << "add"
                                      << "education" << plain << "请选择文化程度" << stay << false;
        QTest::newRow("13 marital status") << "add"
                                           << "marital" << plain << "请选择婚姻状况" << stay << false;
        // An empty step name fills in everything. The origin is empty in the plain entries, and
        // this mode alone insists on it.
        QTest::newRow("14 origin on moving in") << "moveIn"
                                                << "" << plain << "请输入自何地迁入"
                                                << "Text7" << false;
        // Name and relation are locked in the head's form, so the identity number is the first
        // thing that can be missing.
        QTest::newRow("head: id first") << "head"
                                        << "id" << plain << "请输入身份证号"
                                        << "Text1" << false;
        QTest::newRow("head: taken id") << "head"
                                        << "sex" << takenId << "此身份证号已存在，不能重复添加"
                                        << "Text1" << true;
        QTest::newRow("after create: name") << "afterCreate"
                                            << "name" << plain << "请输入姓名"
                                            << "Text9" << false;
    }

    void personChecksRunInOrder() {
        QFETCH(QString, mode);
        QFETCH(QString, broken);
        QFETCH(PersonEntries, entries);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(bool, emptied);
        seedHouseholdB();
        store::PersonRecord movedOut = person(QStringLiteral("X-0009"), QStringLiteral("钱七"), QStringLiteral("C-1"));
        // The number X-0009 must be found although its holder is marked as moved out and belongs
        // to a different household.
        movedOut.movedOut = true;
        fixture->seedPerson(movedOut);
        QWidget* people = openPersonForm(mode);
        QVERIFY(people);
        // Taken after the form is open, because reaching the afterCreate mode itself writes a
        // household and a person.
        const auto householdsBefore = fixture->rows(RegisterTable::Households);
        const auto personsBefore = fixture->rows(RegisterTable::Persons);
        // That same way leaves a success message behind; without clearing it the count of one
        // below would be wrong.
        fixture->clearMessages();
        QVERIFY(fillPerson(people, entries, broken));
        const QString saving = mode == QLatin1String("head")     ? QStringLiteral("Command4")
                               : mode == QLatin1String("moveIn") ? QStringLiteral("Command9")
                                                                 : QStringLiteral("Command6");
        QVERIFY(click(people, saving));
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().text, message);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QCOMPARE(screen(QStringLiteral("frmpeople")), people);
        // An empty focus value stands for the saving button, which is a different one in each
        // mode.
        QCOMPARE(focusedControl(people), focus.isEmpty() ? saving : focus);
        if (emptied) {
            // Rejected duplicates are taken out of their box, while a field that was merely empty
            // has nothing to clear.
            QCOMPARE(text(people, focus), QString());
        }
        QCOMPARE(fixture->rows(RegisterTable::Households), householdsBefore);
        QCOMPARE(fixture->rows(RegisterTable::Persons), personsBefore);
    }

    // The rows cover both month lengths and the leap year rule: 2024 is divisible by 4, 1900 by
    // 100 but not by 400, and 2000 by 400.
    void dayListFollowsMonthAndYear_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("January") << "1990"
                                 << "01" << 31;
        QTest::newRow("April") << "1990"
                               << "04" << 30;
        QTest::newRow("November") << "1990"
                                  << "11" << 30;
        QTest::newRow("December") << "1990"
                                  << "12" << 31;
        QTest::newRow("February") << "1990"
                                  << "02" << 28;
        QTest::newRow("February of a leap year") << "2024"
                                                 << "02" << 29;
        QTest::newRow("February of 2000") << "2000"
                                          << "02" << 29;
        QTest::newRow("February of 1900") << "1900"
                                          << "02" << 28;
        // Without a year February has 28 days; the 29th appears only once a leap year is chosen.
        QTest::newRow("February without a year") << ""
                                                 << "02" << 28;
    }

    void dayListFollowsMonthAndYear() {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(int, days);
        QWidget* people = openHeadForm();
        if (!year.isEmpty()) {
            QVERIFY(choose(people, QStringLiteral("Combo2"), year));
            // A year alone does not fill the day list; it takes the month.
            QCOMPARE(control<QComboBox>(people, QStringLiteral("Combo4"))->count(), 0);
        }
        QVERIFY(choose(people, QStringLiteral("Combo3"), month));
        QCOMPARE(comboItems(people, QStringLiteral("Combo4")), dayList(days));
        // The list is filled but no day is preselected, so the clerk still has to choose one.
        QCOMPARE(control<QComboBox>(people, QStringLiteral("Combo4"))->currentIndex(), -1);
    }

    // Changing month or year rewrites the texts of the day list but leaves the chosen position
    // alone. With the 29th chosen, moving from 2024 to 2023 turns that entry into "-", and 2028
    // turns it back into "29".
    void chosenDayIsRewrittenInPlace() {
        QWidget* people = openHeadForm();
        QVERIFY(choose(people, QStringLiteral("Combo2"), QStringLiteral("2024")));
        QVERIFY(choose(people, QStringLiteral("Combo3"), QStringLiteral("02")));
        QVERIFY(choose(people, QStringLiteral("Combo4"), QStringLiteral("29")));
        QVERIFY(choose(people, QStringLiteral("Combo2"), QStringLiteral("2023")));
        QCOMPARE(comboItems(people, QStringLiteral("Combo4")), dayList(28));
        QCOMPARE(text(people, QStringLiteral("Combo4")), QStringLiteral("-"));
        QVERIFY(choose(people, QStringLiteral("Combo2"), QStringLiteral("2028")));
        QCOMPARE(text(people, QStringLiteral("Combo4")), QStringLiteral("29"));

        // The same through the month: the 31st of January becomes a dash in June, which has 30
        // days, and reads 31 again in July.
        QVERIFY(choose(people, QStringLiteral("Combo3"), QStringLiteral("01")));
        QVERIFY(choose(people, QStringLiteral("Combo4"), QStringLiteral("31")));
        QVERIFY(choose(people, QStringLiteral("Combo3"), QStringLiteral("06")));
        QCOMPARE(text(people, QStringLiteral("Combo4")), QStringLiteral("-"));
        QVERIFY(choose(people, QStringLiteral("Combo3"), QStringLiteral("07")));
        QCOMPARE(text(people, QStringLiteral("Combo4")), QStringLiteral("31"));
    }

    void leapDayIsStored() {
        QWidget* people = openHeadForm();
        PersonEntries head;
        head.year = QStringLiteral("2024");
        head.month = QStringLiteral("02");
        head.day = QStringLiteral("29");
        QVERIFY(fillPerson(people, head));
        QVERIFY(click(people, QStringLiteral("Command4")));
        QCOMPARE(fixture->lastMessage().text, kCreated);
        // 2024, 02 and 29 are joined without separators.
        QCOMPARE(fixture->rows(RegisterTable::Persons)[0][7], QStringLiteral("20240229"));
    }

    void resetsEmptyTheFormAndKeepItsMode_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("reset");
        // Each mode has its own reset button, which must bring up a new form in that same mode.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // The head's name survives the reset because it comes from the household form; in the
        // other modes the name is empty again.
        QTest::newRow("head") << "head"
                              << "Command3"
                              << "张三"
                              << "人口登记表（添加户主）";
        QTest::newRow("after create") << "afterCreate"
                                      << "Command7"
                                      << ""
                                      << "人口登记表（添加人口）";
        QTest::newRow("add") << "add"
                             << "Command10"
                             << ""
                             << "人口登记表（添加人口）";
        QTest::newRow("move in") << "moveIn"
                                 << "Command8"
                                 << ""
                                 << "人口登记表（迁入人口）";
    }

    void resetsEmptyTheFormAndKeepItsMode() {
        QFETCH(QString, mode);
        QFETCH(QString, reset);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        seedHouseholdB();
        QWidget* people = openPersonForm(mode);
        QVERIFY(people);
        // Joined without the separator, as the text serves only to compare the form before and
        // after the reset.
        const QString number = text(people, QStringLiteral("Label2")) + text(people, QStringLiteral("Label4"));
        const PersonFormRequest formMode = session().PersonFormMode;
        PersonEntries entries;
        entries.origin = QStringLiteral("上海");
        // Stops before the origin because its box is disabled when adding to an existing
        // household, where typing into it would fail.
        QVERIFY(fillPerson(people, entries, QStringLiteral("origin")));
        // Moved on before the reset, so the new form has to show the new date: the reset loads it
        // afresh.
        fixture->setNow(QDateTime(QDate(2027, 2, 3), QTime(8, 0, 0)));
        QVERIFY(click(people, reset));
        QWidget* fresh = screen(QStringLiteral("frmpeople"));
        QVERIFY(fresh && fresh != people);
        QCOMPARE(fresh->windowTitle(), caption);
        QCOMPARE(text(fresh, QStringLiteral("Label2")) + text(fresh, QStringLiteral("Label4")), number);
        QCOMPARE(text(fresh, QStringLiteral("Text9")), name);
        QCOMPARE(text(fresh, QStringLiteral("Text1")), QString());
        QCOMPARE(control<QComboBox>(fresh, QStringLiteral("Combo2"))->currentIndex(), -1);
        QVERIFY(!control<QRadioButton>(fresh, QStringLiteral("Option1"))->isChecked());
        QVERIFY(!control<QRadioButton>(fresh, QStringLiteral("Option2"))->isChecked());
        QCOMPARE(text(fresh, QStringLiteral("Label23")), QStringLiteral("2027-2-3"));
        QVERIFY(visible(fresh, reset));
        QCOMPARE(session().PersonFormMode, formMode);
        // The status text goes with the entry used: the modes add and moveIn start from the
        // persons' entry, the other two from the household's.
        QCOMPARE(statusText(), mode == QLatin1String("add") || mode == QLatin1String("moveIn")
                                   ? QStringLiteral("添加或迁入人口")
                                   : QStringLiteral("添加或迁入户口"));
    }

    // Existing households

    void addingAndMovingInKeepTheStatusText_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("saving");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("origin");
        QTest::newRow("add") << "Option1"
                             << "B-1"
                             << "Command6"
                             << "您已经成功添加了一个新人口"
                             << "";
        QTest::newRow("move in") << "Option2"
                                 << "B-1"
                                 << "Command9"
                                 << "您已经成功迁入了一个新人口"
                                 << " 天津 ";
        // A household that has moved out is not refused: persons can still be added to it or move
        // into it.
        QTest::newRow("add to a moved-out household") << "Option1"
                                                      << "M-9"
                                                      << "Command6"
                                                      << "您已经成功添加了一个新人口"
                                                      << "";
        QTest::newRow("move into a moved-out household") << "Option2"
                                                         << "M-9"
                                                         << "Command9"
                                                         << "您已经成功迁入了一个新人口"
                                                         << "天津";
    }

    void addingAndMovingInKeepTheStatusText() {
        QFETCH(QString, option);
        QFETCH(QString, number);
        QFETCH(QString, saving);
        QFETCH(QString, message);
        QFETCH(QString, origin);
        seedHouseholdB();
        // Present in the households table and also among the moved-out ones, which is how these
        // rows get a household that has left.
        fixture->seedHousehold(household(QStringLiteral("M-9"), QStringLiteral("孙八")));
        fixture->seedMovedOutHousehold(
            {QStringLiteral("2026-1-1"), QStringLiteral("南京"), QStringLiteral("M-9"), QStringLiteral("孙八")});
        // The number is taken apart and each part typed with blanks around it; the check has to
        // trim both to find the household.
        const QStringList parts = number.split(QLatin1Char('-'));
        QWidget* people =
            openExistingForm(option, QStringLiteral(" %1 ").arg(parts[0]), QStringLiteral(" %1 ").arg(parts[1]));
        QVERIFY(people);
        QCOMPARE(statusText(), QStringLiteral("添加或迁入人口"));
        QVERIFY(!actionEnabled(QStringLiteral("guanli")));
        PersonEntries entries;
        // A name of another household is accepted.
        entries.name = number == QLatin1String("B-1") ? QStringLiteral("周九") : QStringLiteral("李四");
        entries.relation = QStringLiteral("女儿");  // the same relation twice in one household
        entries.origin = origin;
        QVERIFY(fillPerson(people, entries));
        QVERIFY(click(people, saving));
        QCOMPARE(fixture->lastMessage().text, message);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        expectNoScreens();
        // After a successful save the text stays as it was, whereas leaving by "退出" sets it to
        // "<就绪>". The menus are open again in both cases.
        QCOMPARE(statusText(), QStringLiteral("添加或迁入人口"));
        QVERIFY(actionEnabled(QStringLiteral("guanli")));
        // Saving puts the mode back to Head, unlike leaving the form, which keeps it.
        QCOMPARE(session().PersonFormMode, PersonFormRequest::Head);
        const auto persons = fixture->rows(RegisterTable::Persons);
        // The person comes last in the table. The move-in date is expected only in the rows with
        // an origin.
        QCOMPARE(persons.last(), personRow(entries, number, origin.isEmpty() ? QString() : kDate));
    }

    void failedAdditionKeepsTheEntries() {
        seedHouseholdB();
        QWidget* people = openExistingForm(QStringLiteral("Option1"));
        PersonEntries entries;
        QVERIFY(fillPerson(people, entries));
        // The fault is set when the form is already filled, so opening and filling are not
        // affected.
        faults::failOn(QStringLiteral("人口表"), faults::Statement::Insert);
        QVERIFY(click(people, QStringLiteral("Command6")));
        faults::clearAll();
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        // The two persons of the seeded household; the failed insert has added none. The second
        // attempt then makes three.
        QCOMPARE(fixture->rows(RegisterTable::Persons).size(), 2);
        QCOMPARE(screen(QStringLiteral("frmpeople")), people);
        QCOMPARE(text(people, QStringLiteral("Text9")), QStringLiteral("周九"));
        // The form is still open, so the menus have to stay locked.
        QVERIFY(!actionEnabled(QStringLiteral("guanli")));
        QVERIFY(click(people, QStringLiteral("Command6")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("您已经成功添加了一个新人口"));
        QCOMPARE(fixture->rows(RegisterTable::Persons).size(), 3);
    }

    void verificationOpensLockedWithItsControls_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("status");
        QTest::newRow("menu") << QStringLiteral("rupeople") << QStringLiteral("添加或迁入人口");
        // This name belongs to an entry of the main window, which triggerAction() uses. The
        // Command2 clicked on the screens themselves is a different control.
        QTest::newRow("toolbar") << QStringLiteral("Command2") << QStringLiteral("添加、迁入人口");
    }

    void verificationOpensLockedWithItsControls() {
        QFETCH(QString, entry);
        QFETCH(QString, status);
        fixture->login();
        QVERIFY(triggerAction(entry));
        QWidget* check = screen(QStringLiteral("frmxz1"));
        QVERIFY(check);
        QCOMPARE(statusText(), status);
        QVERIFY(!actionEnabled(QStringLiteral("guanli")));
        QCOMPARE(focusedControl(check), QStringLiteral("Text1"));
        QCOMPARE(maxLength(check, QStringLiteral("Text1")), 3);
        QCOMPARE(maxLength(check, QStringLiteral("Text2")), 10);
        // The third box takes a head's identity number and has the same limit of 22 as the number
        // on the person form.
        QCOMPARE(maxLength(check, QStringLiteral("Text3")), 22);
        QVERIFY(click(check, QStringLiteral("Command3")));
        expectNoScreens();
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        QVERIFY(actionEnabled(QStringLiteral("guanli")));
    }

    void verificationRefusals_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("message");
        // True when the refusal clears the number and returns to its first box. A missing choice
        // of operation leaves the number in place.
        QTest::addColumn<bool>("emptied");
        QTest::newRow("no prefix") << ""
                                   << "1"
                                   << "Option1"
                                   << "所属户的户号未输入或格式不正确" << true;
        QTest::newRow("no serial") << "B"
                                   << ""
                                   << "Option2"
                                   << "所属户的户号未输入或格式不正确" << true;
        QTest::newRow("no operation") << "B"
                                      << "1"
                                      << ""
                                      << "请选择要进行何种操作" << false;
        // A blank is treated as typed, so the answer is that no such household exists, not that
        // the number is incomplete.
        QTest::newRow("blank prefix counts as typed") << " "
                                                      << "1"
                                                      << "Option1"
                                                      << "对不起，没有此户，请重新输入" << true;
        // Looked up as 1-B, which is not B-1: the two parts are not interchangeable.
        QTest::newRow("parts in the wrong boxes") << "1"
                                                  << "B"
                                                  << "Option1"
                                                  << "对不起，没有此户，请重新输入" << true;
        // The counterpart to the refusals: an empty message means that the number is accepted and
        // the person form opens.
        QTest::newRow("blank after the serial is dropped") << "B"
                                                           << "1 "
                                                           << "Option2"
                                                           << "" << false;
    }

    void verificationRefusals() {
        QFETCH(QString, prefix);
        QFETCH(QString, serial);
        QFETCH(QString, option);
        QFETCH(QString, message);
        QFETCH(bool, emptied);
        seedHouseholdB();
        fixture->login();
        QVERIFY(triggerAction(QStringLiteral("rupeople")));
        QWidget* check = screen(QStringLiteral("frmxz1"));
        QVERIFY(type(check, QStringLiteral("Text1"), prefix));
        QVERIFY(type(check, QStringLiteral("Text2"), serial));
        if (!option.isEmpty()) {
            QVERIFY(click(check, option));
        }
        QVERIFY(click(check, QStringLiteral("Command1")));
        if (message.isEmpty()) {
            QVERIFY(fixture->messages().isEmpty());
            QVERIFY(screen(QStringLiteral("frmpeople")));
            return;
        }
        QCOMPARE(fixture->lastMessage().text, message);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QCOMPARE(screen(QStringLiteral("frmxz1")), check);
        QVERIFY(screen(QStringLiteral("frmpeople")) == nullptr);
        // Empty either because the refusal cleared it or because nothing was typed there in the
        // first place.
        QCOMPARE(text(check, QStringLiteral("Text1")).isEmpty(), emptied || prefix.isEmpty());
        QCOMPARE(focusedControl(check), emptied ? QStringLiteral("Text1") : QStringLiteral("Command1"));
    }

    void findingANumberThroughTheHead() {
        seedHouseholdB();
        fixture->login();
        QVERIFY(triggerAction(QStringLiteral("rupeople")));
        QWidget* check = screen(QStringLiteral("frmxz1"));
        QVERIFY(click(check, QStringLiteral("Command2")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("请输入户主身份证号"));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QCOMPARE(focusedControl(check), QStringLiteral("Text3"));

        // Found in spite of small letters and blanks, and the answer is the household number in a
        // label.
        QVERIFY(type(check, QStringLiteral("Text3"), QStringLiteral(" h-0002 ")));
        QVERIFY(click(check, QStringLiteral("Command2")));
        QCOMPARE(text(check, QStringLiteral("Label7")), QStringLiteral("B-1"));
        // Still the one message from the empty attempt: a successful search puts up none.
        QCOMPARE(fixture->messages().size(), 1);

        // This number exists but belongs to a daughter, so the search must tell heads from other
        // members.
        QVERIFY(type(check, QStringLiteral("Text3"), QStringLiteral("M-0003")));
        QVERIFY(click(check, QStringLiteral("Command2")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("无此身份证号，或不是户主身份证号"));
        QCOMPARE(text(check, QStringLiteral("Text3")), QString());
        QCOMPARE(focusedControl(check), QStringLiteral("Text3"));
    }

    // A register that cannot be read: the check reports it, and the screen stays as it was.
    void unreadableRegisterDuringACheck_data() {
        // Each row is a button whose check has to read the register, together with the screen it
        // sits on.
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("button");
        QTest::newRow("household number") << "frmhome"
                                          << "Command3";
        QTest::newRow("verification") << "frmxz1"
                                      << "Command1";
        QTest::newRow("head's number") << "frmxz1"
                                       << "Command2";
        QTest::newRow("person") << "frmpeople"
                                << "Command6";
    }

    void unreadableRegisterDuringACheck() {
        QFETCH(QString, screenName);
        QFETCH(QString, button);
        seedHouseholdB();
        QWidget* w = nullptr;
        // A box filled beforehand, whose text must still be there after the failure.
        QString box;
        if (screenName == QLatin1String("frmhome")) {
            w = openHouseholdForm();
            QVERIFY(fillHousehold(w, {}));
            box = QStringLiteral("Text1");
        } else if (screenName == QLatin1String("frmxz1")) {
            fixture->login();
            QVERIFY(triggerAction(QStringLiteral("rupeople")));
            w = screen(screenName);
            QVERIFY(type(w, QStringLiteral("Text1"), QStringLiteral("B")) &&
                    type(w, QStringLiteral("Text2"), QStringLiteral("1")) &&
                    type(w, QStringLiteral("Text3"), QStringLiteral("H-0002")) && click(w, QStringLiteral("Option1")));
            box = QStringLiteral("Text3");
        } else {
            // Confirmed through frmxz1 while the register can still be read, so only the person's
            // own check meets the loss.
            w = openExistingForm(QStringLiteral("Option1"));
            QVERIFY(fillPerson(w, {}));
            box = QStringLiteral("Text1");
        }
        QVERIFY(w);
        const QString typed = text(w, box);
        fixture->clearMessages();
        // Lost after all the typing, so the clicked button is the first to notice. Messages were
        // cleared just before, which makes the count of one exact.
        fixture->loseRegister();
        QVERIFY(click(w, button));
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY(fixture->lastMessage().text.contains(QStringLiteral("数据库")));
        QCOMPARE(screen(screenName), w);
        QVERIFY(w->isVisible());
        QCOMPARE(text(w, box), typed);
        QVERIFY(!actionEnabled(QStringLiteral("guanli")));
        // For the first two screens a failed check must not lead on to the person form.
        if (screenName != QLatin1String("frmpeople")) {
            QVERIFY(screen(QStringLiteral("frmpeople")) == nullptr);
        }
    }

    // Hints before saving: the identity card number, possible duplicates

    void identityNumberIsCheckedAgainstTheStandardAndTheForm_data() {
        // The numbers are checked both in themselves and against the birth date and sex on the
        // form. Each expected problem is one line of the question put to the clerk.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("birth");  // year, month, day of the form, "-" between
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QStringList>("problems");  // empty: saved without a question
        QTest::newRow("valid") << "110101198005070029"
                               << "1980-05-7"
                               << "女" << QStringList{};
        // The check character follows from the first 17 digits: their weighted sum is 168, which
        // leaves 3 when divided by 11, and 3 stands for the character 9.
        QTest::newRow("wrong check character") << "110101198005070025"
                                               << "1980-05-7"
                                               << "女" << QStringList{"最后一位校验码应为“9”，而不是“5”"};
        QTest::newRow("small x as check character") << "11010119800507058x"
                                                    << "1980-05-7"
                                                    << "女" << QStringList{};
        // The 30th of February. An impossible date is reported alone; it is not also held against
        // the 7th of May on the form.
        QTest::newRow("impossible date") << "110101198002300028"
                                         << "1980-05-7"
                                         << "女" << QStringList{"第7至14位的出生日期（19800230）不是真实的日期"};
        QTest::newRow("29 February of a leap year") << "110101198002290026"
                                                    << "1980-02-29"
                                                    << "女" << QStringList{};
        QTest::newRow("29 February of a common year")
            << "110101198102290023"
            << "1981-02-28"
            << "女" << QStringList{"第7至14位的出生日期（19810229）不是真实的日期"};
        QTest::newRow("birth date disagrees")
            << "110101198005080024"
            << "1980-05-7"
            << "女" << QStringList{"号码中的出生日期（1980年5月8日）与所填的出生日期（1980年5月7日）不符"};
        // The second digit from the end is odd for men and even for women. Here it is 1, while the
        // valid number above has 2.
        QTest::newRow("sex disagrees") << "110101198005070010"
                                       << "1980-05-7"
                                       << "女" << QStringList{"号码表明性别为男，与所填的性别（女）不符"};
        // Positions are counted from one, so the sixth character is the last of the area code.
        QTest::newRow("area code with a letter") << "11010X198005070029"
                                                 << "1980-05-7"
                                                 << "女" << QStringList{"第6位“X”不是数字"};
        QTest::newRow("a letter among the digits") << "110101198005R70029"
                                                   << "1980-05-7"
                                                   << "女" << QStringList{"第13位“R”不是数字"};
        QTest::newRow("unassigned area") << "990000198005070020"
                                         << "1980-05-7"
                                         << "女" << QStringList{"前6位地区码（990000）不是行政区划代码"};
        // A code that was once assigned is accepted, since people keep the number they were given.
        QTest::newRow("area of a district since abolished") << "51010219800507002X"
                                                            << "1980-05-7"
                                                            << "女" << QStringList{};
        // Two problems at once, in this order: the date lies after the fixture's day, and it also
        // differs from the form's.
        QTest::newRow("born after today")
            << "320902208702234389"
            << "1980-05-7"
            << "女"
            << QStringList{"第7至14位的出生日期（20870223）晚于今天",
                           "号码中的出生日期（2087年2月23日）与所填的出生日期（1980年5月7日）不符"};
        // All 18 characters are full-width, yet one line is expected, naming the first of them.
        QTest::newRow("full-width digits")
            << "１１０１０１１９８００５０７００２９"
            << "1980-05-7"
            << "女" << QStringList{"号码中有全角字符（如第1位的“１”），应改用半角的数字和字母X"};
        QTest::newRow("full-width X") << "11010119800507058Ｘ"
                                      << "1980-05-7"
                                      << "女"
                                      << QStringList{"号码中有全角字符（如第18位的“Ｘ”），应改用半角的数字和字母X"};
        // The old form has a two-digit year at positions 7 to 12, so 800507 is the 7th of May
        // 1980, and it has no check character.
        QTest::newRow("old 15 digits") << "110101800507002"
                                       << "1980-05-7"
                                       << "女" << QStringList{};
        // Month 13 does not exist, which is noticed in the short form too.
        QTest::newRow("old 15 digits, impossible date")
            << "110101801307002"
            << "1980-05-7"
            << "女" << QStringList{"第7至12位的出生日期（801307）不是真实的日期"};
        QTest::newRow("old 15 digits, date disagrees")
            << "110101800508002"
            << "1980-05-7"
            << "女" << QStringList{"号码中的出生日期（1980年5月8日）与所填的出生日期（1980年5月7日）不符"};
        QTest::newRow("blanks only") << "   "
                                     << "1980-05-7"
                                     << "女" << QStringList{};
        // 16 and 19 digits are questioned for their length, whereas the 13 digits further down are
        // saved without a question.
        QTest::newRow("16 digits") << "1101011980050700"
                                   << "1980-05-7"
                                   << "女" << QStringList{"号码共16位，应为18位（旧号码为15位）"};
        QTest::newRow("19 digits") << "1101011980050700299"
                                   << "1980-05-7"
                                   << "女" << QStringList{"号码共19位，应为18位（旧号码为15位）"};
        QTest::newRow("13 digits") << "1101011980050"
                                   << "1980-05-7"
                                   << "女" << QStringList{};
        // Text that begins with letters is saved without a question, even at 18 characters.
        QTest::newRow("letters first") << "AB0101198005070029"
                                       << "1980-05-7"
                                       << "女" << QStringList{};
    }

    void identityNumberIsCheckedAgainstTheStandardAndTheForm() {
        QFETCH(QString, id);
        QFETCH(QString, birth);
        QFETCH(QString, sex);
        QFETCH(QStringList, problems);
        seedHouseholdB();
        QWidget* people = openExistingForm(QStringLiteral("Option1"));
        PersonEntries entries;
        entries.id = id;
        entries.sex = sex;
        // Split into the parts as the lists spell them, such as 05 for the month and 7 for the
        // day.
        const QStringList date = birth.split(QLatin1Char('-'));
        entries.year = date[0];
        entries.month = date[1];
        entries.day = date[2];
        // The number is typed before the date is chosen, so the table's date replaces whatever the
        // number may have filled in.
        QVERIFY(fillPerson(people, entries));
        if (problems.isEmpty()) {
            QVERIFY(click(people, QStringLiteral("Command6")));
            QVERIFY(fixture->questions().isEmpty());
            // The two seeded persons and the new one.
            QCOMPARE(fixture->rows(RegisterTable::Persons).size(), 3);
            return;
        }
        // A heading with the number as typed, then one line for each problem.
        const QString warning = QStringLiteral("身份证号 %1 可能有误：\n").arg(id) + problems.join(QLatin1Char('\n'));
        // False takes the second button, "返回修改": nothing is saved, the number keeps its text and
        // the focus goes to it.
        fixture->answerQuestion(false);
        QVERIFY(click(people, QStringLiteral("Command6")));
        QCOMPARE(fixture->questions().size(), 1);
        const AskedQuestion asked = fixture->questions().last();
        QCOMPARE(asked.text, warning);
        QCOMPARE(asked.title, QStringLiteral("警告"));
        QCOMPARE(asked.first, QStringLiteral("仍然保存"));
        QCOMPARE(asked.second, QStringLiteral("返回修改"));
        QCOMPARE(fixture->rows(RegisterTable::Persons).size(), 2);
        QCOMPARE(screen(QStringLiteral("frmpeople")), people);
        QCOMPARE(focusedControl(people), QStringLiteral("Text1"));
        QCOMPARE(text(people, QStringLiteral("Text1")), id);
        QVERIFY(fixture->messages().isEmpty());

        // True takes the first button, "仍然保存". The hint is only advice, so the number is stored
        // exactly as typed, problems included.
        fixture->answerQuestion(true);
        QVERIFY(click(people, QStringLiteral("Command6")));
        // The count runs on over both clicks: the hint is put again at the second save, not
        // remembered from the first.
        QCOMPARE(fixture->questions().size(), 2);
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("您已经成功添加了一个新人口"));
        QCOMPARE(fixture->rows(RegisterTable::Persons).size(), 3);
        QCOMPARE(fixture->rows(RegisterTable::Persons)[2][1], id);
    }

    void identityNumberCheckCanBeTurnedOff() {
        {
            // The inner block matters: QSettings writes its changes at the latest when it is
            // destroyed, so the file is complete before the form is opened.
            QSettings settings(store::settingsPath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("IdNumberCheck/enabled"), false);
        }
        QWidget* people = openHeadForm();
        PersonEntries head;
        // The number with the wrong check character, which leads to a question while the check is
        // on.
        head.id = QStringLiteral("110101198005070025");
        QVERIFY(fillPerson(people, head));
        QVERIFY(click(people, QStringLiteral("Command4")));
        QVERIFY(fixture->questions().isEmpty());
        QCOMPARE(fixture->lastMessage().text, kCreated);
    }

    // The birth date taken from the number

    void soundNumberFillsAnUntouchedBirthDate_data() {
        // Only a number without any fault fills the lists, and only as long as none of the three
        // has been chosen. The day is shown unpadded, 7 and not 07.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("chosenFirst");  // a list chosen before the number is typed: "Combo2 1990"
        QTest::addColumn<QStringList>("shown");    // year, month, day afterwards
        QTest::newRow("sound") << "110101198005070029"
                               << "" << QStringList{"1980", "05", "7"};
        QTest::newRow("small x") << "11010119800507058x"
                                 << "" << QStringList{"1980", "05", "7"};
        QTest::newRow("29 February") << "110101198002290026"
                                     << "" << QStringList{"1980", "02", "29"};
        QTest::newRow("two-digit day") << "110101199912310019"
                                       << "" << QStringList{"1999", "12", "31"};
        QTest::newRow("wrong check character") << "110101198005070025"
                                               << "" << QStringList{"", "", ""};
        QTest::newRow("unassigned area") << "990000198005070020"
                                         << "" << QStringList{"", "", ""};
        // The number says 23 December 2026, one day after the fixture's today.
        QTest::newRow("born after the clock's today") << "110101202612230011"
                                                      << "" << QStringList{"", "", ""};
        QTest::newRow("full-width") << "１１０１０１１９８００５０７００２９"
                                    << "" << QStringList{"", "", ""};
        // The old short number fills nothing, although its date can be read and is compared when
        // saving.
        QTest::newRow("old 15 digits") << "110101800507002"
                                       << "" << QStringList{"", "", ""};
        // One chosen list is enough to stop the filling: the year stays 1990, and month and day
        // are not completed around it.
        QTest::newRow("year chosen first") << "110101198005070029"
                                           << "Combo2 1990" << QStringList{"1990", "", ""};
        QTest::newRow("month chosen first") << "110101198005070029"
                                            << "Combo3 03" << QStringList{"", "03", ""};
    }

    void soundNumberFillsAnUntouchedBirthDate() {
        QFETCH(QString, id);
        QFETCH(QString, chosenFirst);
        QFETCH(QStringList, shown);
        QWidget* people = openHeadForm();
        QVERIFY(people != nullptr);
        if (!chosenFirst.isEmpty()) {
            // The first part names the list, the second the entry to choose.
            const QStringList list = chosenFirst.split(QLatin1Char(' '));
            QVERIFY(choose(people, list[0], list[1]));
        }
        // Typing alone does it; no button is pressed between here and the comparison.
        QVERIFY(type(people, QStringLiteral("Text1"), id));
        QCOMPARE((QStringList{text(people, QStringLiteral("Combo2")), text(people, QStringLiteral("Combo3")),
                              text(people, QStringLiteral("Combo4"))}),
                 shown);
        QVERIFY(fixture->questions().isEmpty());
        QVERIFY(fixture->messages().isEmpty());
    }

    void filledBirthDateIsSavedAndStaysTheClerksToChange() {
        QWidget* people = openHeadForm();
        PersonEntries head;
        head.id = QStringLiteral("110101198005070029");
        // With empty parts fillPerson() chooses nothing, so the date that gets saved is the one
        // taken from the number.
        head.year.clear();
        head.month.clear();
        head.day.clear();
        QVERIFY(fillPerson(people, head));
        // The filled month brings its day list along, just as choosing it by hand does; May has 31
        // days.
        QCOMPARE(comboItems(people, QStringLiteral("Combo4")), dayList(31));
        QVERIFY(click(people, QStringLiteral("Command4")));
        QVERIFY(fixture->questions().isEmpty());
        QCOMPARE(fixture->lastMessage().text, kCreated);
        QCOMPARE(fixture->rows(RegisterTable::Persons)[0][7], QStringLiteral("1980057"));

        // A changed day is the clerk's, and the number's date is held against it.
        QWidget* member = screen(QStringLiteral("frmpeople"));
        // A copy of the head, so the birth date parts are empty here as well and the lists are
        // filled from the new number.
        PersonEntries wife = head;
        wife.id = QStringLiteral("110101198005080024");
        QVERIFY(fillPerson(member, wife));
        QCOMPARE(text(member, QStringLiteral("Combo4")), QStringLiteral("8"));
        QVERIFY(choose(member, QStringLiteral("Combo4"), QStringLiteral("9")));
        fixture->answerQuestion(false);
        QVERIFY(click(member, QStringLiteral("Command6")));
        QCOMPARE(fixture->questions().size(), 1);
        QCOMPARE(fixture->questions().last().text,
                 QStringLiteral("身份证号 110101198005080024 可能有误：\n"
                                "号码中的出生日期（1980年5月8日）与所填的出生日期（1980年5月9日）不符"));
        QCOMPARE(text(member, QStringLiteral("Combo4")), QStringLiteral("9"));
        // Only the head: the clerk's answer sent the member back to the form, with the changed day
        // still in place.
        QCOMPARE(fixture->rows(RegisterTable::Persons).size(), 1);
    }

    // The entries have two faults, a missing origin and a wrong check character. The refusal comes
    // first, so no question is asked about a form that cannot be saved anyway.
    void theFormsOwnRefusalsComeBeforeAnyHint() {
        seedHouseholdB();
        QWidget* people = openExistingForm(QStringLiteral("Option2"));
        PersonEntries entries;
        entries.id = QStringLiteral("110101198005070025");
        QVERIFY(fillPerson(people, entries));
        QVERIFY(click(people, QStringLiteral("Command9")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("请输入自何地迁入"));
        QVERIFY(fixture->questions().isEmpty());
    }

    void possibleDuplicatesAreShownWholeRegisterWide() {
        seedHouseholdB();
        // 周九, born 7 May 1980, female: the person about to be added.
        store::PersonRecord sameInC = person(QStringLiteral("C-9"), QStringLiteral("周九"), QStringLiteral("C-1"));
        // Has moved out but keeps the row in the persons table; such a person is still shown,
        // marked "已迁出".
        store::PersonRecord movedOut = person(QStringLiteral("D-9"), QStringLiteral("周九"), QStringLiteral("D-1"));
        movedOut.movedOut = true;
        store::PersonRecord otherDay = person(QStringLiteral("E-9"), QStringLiteral("周九"), QStringLiteral("E-1"));
        // One day later than the person to be added. This record and the two after it differ in a
        // single point each and must not be listed.
        otherDay.birthDate = QStringLiteral("1980058");
        store::PersonRecord otherSex = person(QStringLiteral("F-9"), QStringLiteral("周九"), QStringLiteral("F-1"));
        otherSex.sex = QStringLiteral("男");
        store::PersonRecord otherName = person(QStringLiteral("G-9"), QStringLiteral("周久"), QStringLiteral("G-1"));
        // Gives all five the common birth date and sex, except where the record's own difference
        // was set above.
        for (store::PersonRecord* p : {&sameInC, &movedOut, &otherDay, &otherSex, &otherName}) {
            p->birthDate = p == &otherDay ? p->birthDate : QStringLiteral("1980057");
            p->sex = p == &otherSex ? p->sex : QStringLiteral("女");
            fixture->seedPerson(*p);
        }
        // Moved out alone, then the household left as a whole: only the 人迁出表 row is left, and
        // its number tells the birth date and sex.
        fixture->seedMovedOutPerson({QStringLiteral("2026-1-5"), QStringLiteral("上海"), QStringLiteral("周九"),
                                     QStringLiteral("37010219800507004X"), QStringLiteral("H-1")});
        // The number contains the 8th of May, so this one is not listed, while the one before it,
        // with the 7th, is.
        fixture->seedMovedOutPerson({QStringLiteral("2026-1-5"), QStringLiteral("上海"), QStringLiteral("周九"),
                                     QStringLiteral("370102198005080045"), QStringLiteral("H-1")});
        QWidget* people = openExistingForm(QStringLiteral("Option1"));
        PersonEntries entries;
        entries.id = QStringLiteral("110101198005070029");
        QVERIFY(fillPerson(people, entries));
        // The first click is answered with "返回修改", which allows the count of rows to be checked
        // before the save.
        fixture->answerQuestion(false);
        QVERIFY(click(people, QStringLiteral("Command6")));
        QCOMPARE(fixture->questions().size(), 1);
        // Three lines, from households other than the one being added to: the search covers the
        // whole register. The last comes from the table of persons moved out.
        QCOMPARE(fixture->questions().last().text,
                 QStringLiteral("户籍中已有姓名、出生日期相同而身份证号不同的人员，可能是同一个人：\n"
                                "周九　身份证号：C-9　户号：C-1　未迁出\n"
                                "周九　身份证号：D-9　户号：D-1　已迁出\n"
                                "周九　身份证号：37010219800507004X　户号：H-1　已迁出"));
        QCOMPARE(fixture->questions().last().first, QStringLiteral("仍然保存"));
        QCOMPARE(fixture->questions().last().second, QStringLiteral("返回修改"));
        // Two persons of household B and the five seeded here. The two seeded as moved out are in
        // a different table and do not count.
        QCOMPARE(fixture->rows(RegisterTable::Persons).size(), 7);
        QCOMPARE(focusedControl(people), QStringLiteral("Text1"));

        // No answer is set for this click, and the save has to go through, which makes eight rows.
        QVERIFY(click(people, QStringLiteral("Command6")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("您已经成功添加了一个新人口"));
        QCOMPARE(fixture->rows(RegisterTable::Persons).size(), 8);
    }

    void noDuplicateHintForAnotherBirthDateSexOrName() {
        // These share the head's name, 张三, and differ in the birth date or the sex alone, so a
        // match needs all three to agree.
        store::PersonRecord otherDay = person(QStringLiteral("E-9"), QStringLiteral("张三"), QStringLiteral("E-1"));
        otherDay.birthDate = QStringLiteral("1980058");
        store::PersonRecord otherSex = person(QStringLiteral("F-9"), QStringLiteral("张三"), QStringLiteral("F-1"));
        otherSex.birthDate = QStringLiteral("1980057");
        otherSex.sex = QStringLiteral("男");
        fixture->seedPerson(otherDay);
        fixture->seedPerson(otherSex);
        // No birth date can be read from this number, so the equal name is not enough for a hint.
        fixture->seedMovedOutPerson({QStringLiteral("2026-1-5"), QStringLiteral("上海"), QStringLiteral("张三"),
                                     QStringLiteral("ID-without-date"), QStringLiteral("H-1")});
        QWidget* people = openHeadForm();
        PersonEntries head;
        head.id = QStringLiteral("110101198005070029");
        QVERIFY(fillPerson(people, head));
        QVERIFY(click(people, QStringLiteral("Command4")));
        QVERIFY(fixture->questions().isEmpty());
        QCOMPARE(fixture->lastMessage().text, kCreated);
    }

    void screenshots() {
        HUJI_SHOTS_ONLY();
        seedHouseholdB();
        shoot(openHouseholdForm(), QStringLiteral("frmhome"));
        shoot(mainMenus().window(), QStringLiteral("mainfrm-frmhome"));
        // Dropped explicitly first: a plain assignment would build the new fixture while the old
        // one still exists.
        fixture.reset();
        for (const QString& mode :
             {QStringLiteral("head"), QStringLiteral("afterCreate"), QStringLiteral("add"), QStringLiteral("moveIn")}) {
            // A new register for each mode, so that the household and head saved for afterCreate
            // do not appear in the modes that follow.
            fixture = std::make_unique<RegisterFixture>();
            seedHouseholdB();
            shoot(openPersonForm(mode), QStringLiteral("frmpeople-") + mode);
            fixture.reset();
        }
        fixture = std::make_unique<RegisterFixture>();
        QWidget* filled = openHeadForm();
        // Typing this number fills the three date lists, which is what the picture is meant to
        // show.
        QVERIFY(type(filled, QStringLiteral("Text1"), QStringLiteral("110101198002290026")));
        shoot(filled, QStringLiteral("frmpeople-birthdate-from-number"));
        fixture.reset();
        fixture = std::make_unique<RegisterFixture>();
        fixture->login();
        QVERIFY(triggerAction(QStringLiteral("rupeople")));
        shoot(screen(QStringLiteral("frmxz1")), QStringLiteral("frmxz1"));
        QWidget* main = mainMenus().window();
        shoot(main, QStringLiteral("mainfrm-frmxz1"));
    }
};

// The moc output is included last because the test class is defined in this source file and must
// be known before its generated code is compiled.
HUJI_TEST_MAIN(RegistrationTest)
#include "tst_registration.moc"
