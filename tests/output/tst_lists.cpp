/*
 * Drives the register's list screens through Qt Test the way an operator would: a test seeds a
 * register, opens a list by its menu action, then types, clicks and presses keys, and compares the
 * grid, the count, the status bar, the messages or an exported file with what was seeded. The
 * fixture is the shared state, made and logged in anew before each test and dropped after it, so
 * no test sees another's records. Helpers of the test class seed, open and scroll lists; functions
 * ending in _data hand their rows to the test of the same name. What a test needs in a list is
 * mostly seeded before the list is opened, since an open list keeps showing what it has read.
 */
#include <sys/stat.h>

#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>

#include "output/install.h"
#include "output/listscreen.h"
#include "output/pdfpages.h"
#include "query/install.h"
#include "shell/mainfrm.h"
#include "statistics/zipentries.h"
#include "store/connection.h"
#include "store/operations.h"
#include "store/paths.h"
#include "store/persons.h"
#include "support/filemodes.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/shots.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using store::RegisterTable;

namespace {

// What the flag column of a moved-out record holds. The cell of a record that stays is empty, so
// the tests compare with this text or with an empty string.
const QString kMovedOut = QStringLiteral("是");

// Ties together the names one list goes by: the action that opens it, the name the open screen is
// found by, its window title, its status bar text, and the table whose columns it shows.
struct ListEntry {
    QString entry;
    QString screen;
    QString caption;
    // Kept apart from the caption because the two differ for the moved-out lists: the title there
    // begins with 已迁出, the status text with 迁出.
    QString status;
    RegisterTable table;
};

// Built on the first call and kept for the whole run, so the references that entryFor() hands out
// stay valid. The _data functions loop over it too, and a list added here is tested by them
// without further change.
const QList<ListEntry>& listEntries() {
    static const QList<ListEntry> entries = {
        {QStringLiteral("allh"), QStringLiteral("frmhlist"), QStringLiteral("户口列表"), QStringLiteral("户口列表"),
         RegisterTable::Households},
        {QStringLiteral("allp"), QStringLiteral("frmplist"), QStringLiteral("人口列表"), QStringLiteral("人口列表"),
         RegisterTable::Persons},
        {QStringLiteral("qianchuh"), QStringLiteral("frmyqh"), QStringLiteral("已迁出户列表"),
         QStringLiteral("迁出户列表"), RegisterTable::MovedOutHouseholds},
        {QStringLiteral("qianchur"), QStringLiteral("frmyqr"), QStringLiteral("已迁出人列表"),
         QStringLiteral("迁出人列表"), RegisterTable::MovedOutPersons},
    };
    return entries;
}

const ListEntry& entryFor(const QString& screen) {
    for (const ListEntry& entry : listEntries()) {
        if (entry.screen == screen) {
            return entry;
        }
    }
    // qFatal() ends the program, which is why no return follows. A misspelled screen name
    // therefore stops the whole run instead of failing one test.
    qFatal("no list screen %s", qPrintable(screen));
}

// The lists share one name for their table, so this serves whichever of them is passed in.
QTableView* grid(QWidget* list) {
    return control<QTableView>(list, QStringLiteral("DataGrid1"));
}

// Asks the model, not the header widget, so the result is in the model's column order and can be
// compared directly with store::tableColumns().
QStringList headings(QWidget* list) {
    QAbstractItemModel* model = grid(list)->model();
    QStringList result;
    for (int column = 0; column < model->columnCount(); ++column) {
        result << model->headerData(column, Qt::Horizontal).toString();
    }
    return result;
}

}  // namespace

// Qt Test runs the private slots as tests and leaves the plain private functions alone, so a
// helper belongs in the first section and a test under Q_SLOTS. A helper placed among the slots
// would be run as a test of its own.
class ListsTest : public QObject {
    Q_OBJECT

  private:
    // Set by init() and emptied by cleanup(), so it is there in each test body and in the seeding
    // helpers, but not yet in initTestCase() or in a _data function.
    std::unique_ptr<RegisterFixture> fixture;

    // Null when the action could not be triggered, which happens while another screen has the
    // menus disabled. Tests check the result before they touch the list.
    QWidget* openList(const QString& screenName) {
        if (!triggerAction(entryFor(screenName).entry)) {
            return nullptr;
        }
        return screen(screenName);
    }

    // Rows of a list as the grid shows them, the list closed again afterwards.
    QList<QStringList> rowsOf(const QString& screenName) {
        QWidget* list = openList(screenName);
        if (list == nullptr) {
            return {};
        }
        const QList<QStringList> rows = gridRows(list);
        // The rows are copied before the click, which closes the list they come from. Closing also
        // enables the menus again, so rowsOf() can be called for one list after another.
        click(list, QStringLiteral("Command1"));
        return rows;
    }

    // Persons whose names hold the characters a LIKE pattern would take for wildcards.
    void seedFindRegister() {
        // The two households are built to tell a literal search from a pattern search: 张% stands
        // beside 张三, 王_五 beside 王五五, and one address holds a percent sign. The household numbers
        // are in small letters so that a search in capitals can be tried on them.
        store::HouseholdRecord first = household(QStringLiteral("ab-1"), QStringLiteral("张三"));
        first.address = QStringLiteral("北京市东城区和平里一号");
        fixture->seedHousehold(
            first, {person(QStringLiteral("110101198001011234"), QStringLiteral("张三"), QStringLiteral("ab-1")),
                    person(QStringLiteral("110101200305056789"), QStringLiteral("张%"), QStringLiteral("ab-1"),
                           QStringLiteral("子"))});
        store::HouseholdRecord second = household(QStringLiteral("cd-2"), QStringLiteral("王_五"));
        second.address = QStringLiteral("上海市100%里");
        fixture->seedHousehold(
            second, {person(QStringLiteral("310104199002023333"), QStringLiteral("王_五"), QStringLiteral("cd-2")),
                     person(QStringLiteral("310104199002024444"), QStringLiteral("王五五"), QStringLiteral("cd-2"),
                            QStringLiteral("子"))});
    }

    // The first column of every row the list shows.
    static QStringList firstCells(QWidget* list, int column = 0) {
        QStringList cells;
        for (const QStringList& row : gridRows(list)) {
            // value() gives an empty string for a column the row does not have, so a wrong column
            // shows up as a failed comparison and not as a crash.
            cells << row.value(column);
        }
        return cells;
    }

    // The main window shows this text, not the list: 共 N 条 while a counted list is open, and
    // nothing once the list is closed or a record screen has taken its place.
    static QString countText() { return theMainWindow()->countText(); }

    // More persons than the grid shows before it scrolls: one household's, written in one go, named
    // 人0, 人1, ... in the written order, their identity card numbers in the same order.
    static constexpr int kLongList =
        store::RegisterTableModel::kPageRows + store::RegisterTableModel::kRowsFetched + 100;
    // Padded to five digits so that ordering the numbers as text also orders them by value: 7
    // gives ID00007 and 10 gives ID00010, whereas unpadded ID7 would sort after ID10.
    static QString longListId(int n) { return QStringLiteral("ID%1").arg(n, 5, 10, QLatin1Char('0')); }

    void seedLongList() {
        fixture->seedHousehold(household(QStringLiteral("P-1"), QStringLiteral("人0")));
        store::Connection db = store::OpenDatabase();
        // One transaction spans all the inserts. Without it each insert would commit on its own,
        // which makes seeding several hundred persons slow.
        db.run(QStringLiteral("BEGIN"));
        for (int n = 0; n < kLongList; ++n) {
            // Only person 0 is entered as 户主, in agreement with the household seeded above, whose
            // head is named 人0; the others are 子女.
            store::persons::insert(db, person(longListId(n), QStringLiteral("人%1").arg(n), QStringLiteral("P-1"),
                                              n == 0 ? QStringLiteral("户主") : QStringLiteral("子女")));
        }
        db.run(QStringLiteral("COMMIT"));
    }

    // The person list of the long register, shown, painted and counted.
    QWidget* openLongList() {
        seedLongList();
        QWidget* list = openList(QStringLiteral("frmplist"));
        if (list != nullptr) {
            // grab() paints the window at once, and the list is counted after its first rows are
            // painted. settle() then lets that count arrive, so callers can rely on countText().
            list->window()->grab();
            settle();
        }
        return list;
    }

    // The grid's scroll bar dragged to its end, as often as it takes to reach `row` (or gives up).
    static void scrollUntilShown(QTableView* view, int row) {
        // Qt's item views ask the model for more rows when the scroll bar reaches its maximum, and
        // the maximum grows as rows join, so it is read afresh on every turn. After four drags the
        // loop ends without failing; callers compare the row count or the cell themselves. Nothing
        // is scrolled when the row is already there.
        for (int drag = 0; drag < 4 && view->model()->rowCount() <= row; ++drag) {
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
            settle();
        }
    }

    void seedMovedOutPersonAlone() {
        // Both persons belong to A-1, and 张小 (ID2) alone moves out while the household stays. The
        // person list then holds two rows, the second flagged, and the list of moved-out persons
        // holds one.
        fixture->seedHousehold(
            household(QStringLiteral("A-1"), QStringLiteral("张三")),
            {person(QStringLiteral("ID1"), QStringLiteral("张三"), QStringLiteral("A-1")),
             person(QStringLiteral("ID2"), QStringLiteral("张小"), QStringLiteral("A-1"), QStringLiteral("子女"))});
        fixture->seedMovedOutPerson({QStringLiteral("2026-12-20"), QStringLiteral("上海"), QStringLiteral("张小"),
                                     QStringLiteral("ID2"), QStringLiteral("A-1")});
    }

  private Q_SLOTS:
    // Runs once, before the first init(), so both installs are done before a fixture exists or a
    // screen is opened.
    void initTestCase() {
        output::install();
        query::install();
    }
    void init() {
        // Qt Test calls init() before every test function and again for every data row, so each
        // row starts with a new register and a new login.
        fixture = std::make_unique<RegisterFixture>();
        fixture->login();
    }
    // Called after a failed test as well, so a check that returns early leaves nothing behind for
    // the next test.
    void cleanup() { fixture.reset(); }

    void emptyTableShowsItsHeadingsAndNoRows_data() {
        QTest::addColumn<QString>("screenName");
        for (const ListEntry& entry : listEntries()) {
            // Each data row bears its screen's name, so a failure report says which list it was.
            QTest::newRow(qPrintable(entry.screen)) << entry.screen;
        }
    }

    void emptyTableShowsItsHeadingsAndNoRows() {
        QFETCH(QString, screenName);
        const ListEntry& entry = entryFor(screenName);
        QWidget* list = openList(screenName);
        QVERIFY(list != nullptr);
        QCOMPARE(list->windowTitle(), entry.caption);
        // With no record seeded, the headings cannot come from the rows; they have to match the
        // table's own columns, in their order.
        QCOMPARE(headings(list), store::tableColumns(entry.table));
        QCOMPARE(grid(list)->model()->rowCount(), 0);
        QCOMPARE(text(list, QStringLiteral("Command1")), QStringLiteral("关闭(&C)"));
        QCOMPARE(statusText(), entry.status);
        // The menus are disabled while a list is open. The tests that close a list check that this
        // action comes back.
        QVERIFY(!actionEnabled(QStringLiteral("guanli")));
        // A list sits directly in an MDI subwindow, so its parent widget is the frame whose state
        // is checked.
        auto* frame = qobject_cast<QMdiSubWindow*>(list->parentWidget());
        QVERIFY(frame != nullptr && frame->isMaximized());
    }

    void gridShowsSongTypeAtNinePoints() {
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        // The header has a font of its own, so it is checked apart from the grid. family() returns
        // the family asked for, so the test also holds on a machine where that font is not
        // installed.
        for (const QFont& font : {grid(list)->font(), grid(list)->horizontalHeader()->font()}) {
            QCOMPARE(font.family(), QStringLiteral("宋体"));
            QCOMPARE(font.pointSizeF(), 9.0);
        }
    }

    // Borrows the data rows of the empty-table test, one for each entry of listEntries().
    void closeRestoresTheMenus_data() { emptyTableShowsItsHeadingsAndNoRows_data(); }

    void closeRestoresTheMenus() {
        QFETCH(QString, screenName);
        QWidget* list = openList(screenName);
        QVERIFY(list != nullptr);
        QVERIFY(click(list, QStringLiteral("Command1")));
        QVERIFY(screen(screenName) == nullptr);
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        QVERIFY(actionEnabled(QStringLiteral("guanli")));
        // This Command1 is looked up among the actions. The button of the same name went with the
        // closed list.
        QVERIFY(actionEnabled(QStringLiteral("Command1")));
    }

    void everyColumnOfEveryRowInTheTablesOrder() {
        seedMovedOutPersonAlone();
        // Whole rows are compared, so a missing column, a swapped pair of columns or a different
        // row order fails the test.
        QCOMPARE(rowsOf(QStringLiteral("frmplist")), fixture->rows(RegisterTable::Persons));
        QCOMPARE(rowsOf(QStringLiteral("frmhlist")), fixture->rows(RegisterTable::Households));
        const QList<QStringList> persons = fixture->rows(RegisterTable::Persons);
        // Guards the comparisons above: two empty lists would be equal as well.
        QCOMPARE(persons.size(), 2);
        QCOMPARE(persons[0][1], QStringLiteral("ID1"));
    }

    void movedOutHouseholdIsInBothHouseholdListsAndItsFormerMembersInNoPersonList() {
        fixture->seedHousehold(household(QStringLiteral("A-1"), QStringLiteral("张三")),
                               {person(QStringLiteral("ID1"), QStringLiteral("张三"), QStringLiteral("A-1"))});
        fixture->seedHousehold(household(QStringLiteral("B-2"), QStringLiteral("李四")),
                               {person(QStringLiteral("ID3"), QStringLiteral("李四"), QStringLiteral("B-2"))});
        {
            store::Connection db = store::OpenDatabase();
            store::operations::moveHouseholdOut(
                db, test::actor(),
                {QStringLiteral("2026-12-21"), QStringLiteral("广州"), QStringLiteral("B-2"), QStringLiteral("李四")});
        }
        const QList<QStringList> households = rowsOf(QStringLiteral("frmhlist"));
        QCOMPARE(households.size(), 2);
        // Column 2 of the household list is the household number and the last column the flag, so
        // B-2 is found in its written place, flagged, while the flag of A-1 stays empty.
        QCOMPARE(households[1][2], QStringLiteral("B-2"));
        QCOMPARE(households[1].last(), kMovedOut);
        QCOMPARE(households[0].last(), QString());
        const QList<QStringList> movedOut = rowsOf(QStringLiteral("frmyqh"));
        QCOMPARE(movedOut.size(), 1);
        QCOMPARE(movedOut[0], (QStringList{QStringLiteral("2026-12-21"), QStringLiteral("广州"), QStringLiteral("B-2"),
                                           QStringLiteral("李四")}));
        const QList<QStringList> persons = rowsOf(QStringLiteral("frmplist"));
        // ID3 moved out with the household B-2, not alone. Such a person leaves the person list
        // and gets no row among the moved-out persons, so only ID1 remains.
        QCOMPARE(persons.size(), 1);
        QCOMPARE(persons[0][1], QStringLiteral("ID1"));
        QVERIFY(rowsOf(QStringLiteral("frmyqr")).isEmpty());
    }

    void personMovedOutAloneIsInBothPersonLists() {
        seedMovedOutPersonAlone();
        const QList<QStringList> persons = rowsOf(QStringLiteral("frmplist"));
        // Unlike the members of a household that moves out, a person who moves out alone stays in
        // the person list, flagged, and also gets a row among the moved-out persons.
        QCOMPARE(persons.size(), 2);
        QCOMPARE(persons[1][1], QStringLiteral("ID2"));
        QCOMPARE(persons[1].last(), kMovedOut);
        const QList<QStringList> movedOut = rowsOf(QStringLiteral("frmyqr"));
        QCOMPARE(movedOut.size(), 1);
        QCOMPARE(movedOut[0][3], QStringLiteral("ID2"));
    }

    void cancelledRecordsAreInNoList() {
        // ID2 has moved out already, so cancelling this person has to clear two lists. Cancelling
        // B-2 has to take its member ID3 along, which leaves A-1 and ID1.
        seedMovedOutPersonAlone();
        fixture->seedHousehold(household(QStringLiteral("B-2"), QStringLiteral("李四")),
                               {person(QStringLiteral("ID3"), QStringLiteral("李四"), QStringLiteral("B-2"))});
        {
            store::Connection db = store::OpenDatabase();
            store::operations::cancelPerson(db, test::actor(), QStringLiteral("ID2"));
            store::operations::cancelHousehold(db, test::actor(), QStringLiteral("B-2"));
        }
        const QList<QStringList> households = rowsOf(QStringLiteral("frmhlist"));
        QCOMPARE(households.size(), 1);
        QCOMPARE(households[0][2], QStringLiteral("A-1"));
        const QList<QStringList> persons = rowsOf(QStringLiteral("frmplist"));
        QCOMPARE(persons.size(), 1);
        QCOMPARE(persons[0][1], QStringLiteral("ID1"));
        QVERIFY(rowsOf(QStringLiteral("frmyqh")).isEmpty());
        QVERIFY(rowsOf(QStringLiteral("frmyqr")).isEmpty());
    }

    void listOpenedAfterAChangeShowsTheChange() {
        // The first look closes its list again, so the second opens a new one, which has to read
        // the register anew.
        QVERIFY(rowsOf(QStringLiteral("frmplist")).isEmpty());
        fixture->seedPerson(person(QStringLiteral("ID9"), QStringLiteral("王五"), QStringLiteral("C-3")));
        const QList<QStringList> persons = rowsOf(QStringLiteral("frmplist"));
        QCOMPARE(persons.size(), 1);
        QCOMPARE(persons[0][1], QStringLiteral("ID9"));
    }

    void typingIntoACellChangesNothing() {
        fixture->seedPerson(person(QStringLiteral("ID9"), QStringLiteral("王五"), QStringLiteral("C-3")));
        // Taken before any key is pressed, so the comparison at the end covers whatever the typing
        // could have written, not only the cell typed into.
        const QByteArray before = fixture->registerBytes();
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        QTableView* view = grid(list);
        const QModelIndex name = view->model()->index(0, 0);
        view->setCurrentIndex(name);
        view->setFocus();
        // Letters, F2 and Return are the keys that would open, fill and commit an editor in an
        // item view that allowed editing.
        QTest::keyClicks(view, QStringLiteral("abc"));
        QTest::keyClick(view, Qt::Key_F2);
        QTest::keyClicks(view, QStringLiteral("xyz"));
        QTest::keyClick(view, Qt::Key_Return);
        // The cell is read-only in the model itself, so the protection does not hang on the view's
        // edit triggers.
        QVERIFY(!(view->model()->flags(name) & Qt::ItemIsEditable));
        QCOMPARE(name.data().toString(), QStringLiteral("王五"));
        QCOMPARE(fixture->registerBytes(), before);
    }

    void aListOfAnUnreadableRegisterSaysSoAndStillCloses() {
        // The register is lost before the list opens, so the very first read fails. The list has
        // to appear nonetheless, with a warning, and closing it has to give the menus back.
        fixture->loseRegister();
        QWidget* list = openList(QStringLiteral("frmhlist"));
        QVERIFY(list != nullptr);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY(!fixture->lastMessage().text.isEmpty());
        QVERIFY(click(list, QStringLiteral("Command1")));
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        QVERIFY(actionEnabled(QStringLiteral("guanli")));
    }

    void aPageThatCannotBeReadWhileScrollingIsReportedOnce() {
        // Two pages of persons: the first is read and painted while the register is there, which
        // leaves the second to fail.
        for (int n = 0; n < 2 * store::RegisterTableModel::kPageRows; ++n) {
            fixture->seedPerson(
                person(QStringLiteral("ID%1").arg(n), QStringLiteral("人%1").arg(n), QStringLiteral("P-1")));
        }
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        list->window()->grab();
        // The list is counted once its first rows are painted.
        settle();
        QCOMPARE(countText(), QStringLiteral("共 %1 条").arg(2 * store::RegisterTableModel::kPageRows));
        QVERIFY(fixture->messages().isEmpty());
        fixture->loseRegister();
        grid(list)->setFocus();
        // Ctrl+End jumps to rows that have not been read. The grab that follows paints them at
        // once without returning to the event loop, so a message put off until after the painting
        // cannot have appeared yet.
        QTest::keyClick(grid(list), Qt::Key_End, Qt::ControlModifier);
        grid(list)->viewport()->grab();
        // Not in the middle of the grid's painting.
        QVERIFY(fixture->messages().isEmpty());
        settle();
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        // Painted again, the rows still cannot be read; the operator has been told already.
        grid(list)->viewport()->grab();
        settle();
        QCOMPARE(fixture->messages().size(), 1);
        QVERIFY(click(list, QStringLiteral("Command1")));
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
    }

    // A long list paints its first page at once and is counted right after; the rest of its rows join
    // as the grid scrolls to them.
    void aLongListIsCountedOnceItsFirstRowsArePaintedAndShowsTheRestAsItScrolls() {
        // One full page and part of a second, so the rest has to be fetched but is shorter than a
        // page.
        const int persons = store::RegisterTableModel::kPageRows + 44;
        for (int n = 0; n < persons; ++n) {
            fixture->seedPerson(
                person(QStringLiteral("ID%1").arg(n), QStringLiteral("人%1").arg(n), QStringLiteral("P-1")));
        }
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        const QString whole = QStringLiteral("共 %1 条").arg(persons);
        // Before the first painting the count may still be missing, but it must not be a partial
        // one, such as the number of rows in the first page.
        QVERIFY2(countText().isEmpty() || countText() == whole, qPrintable(countText()));
        list->window()->grab();
        // Waits for the count by turning the event loop, since the count comes some time after the
        // painting.
        QTRY_COMPARE(countText(), whole);
        scrollUntilShown(grid(list), persons - 1);
        QCOMPARE(grid(list)->model()->rowCount(), persons);
        QCOMPARE(grid(list)->model()->index(persons - 1, 0).data().toString(), QStringLiteral("人%1").arg(persons - 1));
        QCOMPARE(countText(), whole);
        QVERIFY(fixture->messages().isEmpty());
    }

    // However few of its rows the grid holds yet, the count is the whole list's, and the last row is
    // reached at once by Ctrl+End, or by scrolling to the end again and again.
    void theLastRowOfALongListIsReached_data() {
        // Both ways have to end in the same state, so the checks after the branch are shared.
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("Ctrl+End") << true;
        QTest::newRow("scrolling") << false;
    }

    void theLastRowOfALongListIsReached() {
        QFETCH(bool, byKeyboard);
        QWidget* list = openLongList();
        QVERIFY(list != nullptr);
        QTableView* view = grid(list);
        QCOMPARE(countText(), QStringLiteral("共 %1 条").arg(kLongList));
        // A precondition of the test: if the grid held all the rows already, reaching the last one
        // would prove nothing.
        QVERIFY(view->model()->rowCount() < kLongList);
        view->setFocus();
        if (byKeyboard) {
            // Gives the key press a definite starting cell in the first row.
            view->setCurrentIndex(view->model()->index(0, 0));
            QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            // Checked straight after the key press, without settle(): the jump must not wait for
            // rows to join page by page.
            QCOMPARE(view->currentIndex().row(), kLongList - 1);
            list->window()->grab();
            // Being current is not enough; after a repaint the row also has to lie within the
            // visible part of the grid.
            QVERIFY(view->viewport()->rect().intersects(view->visualRect(view->currentIndex())));
        } else {
            scrollUntilShown(view, kLongList - 1);
        }
        QCOMPARE(view->model()->rowCount(), kLongList);
        QCOMPARE(view->model()->index(kLongList - 1, 1).data().toString(), longListId(kLongList - 1));
        QCOMPARE(countText(), QStringLiteral("共 %1 条").arg(kLongList));
        QVERIFY(fixture->messages().isEmpty());
    }

    // Finding and ordering ask the register, not the rows the grid holds: a row far beyond them is found,
    // and ordered first.
    void aRowBeyondTheRowsShownIsFoundAndOrderedFirst_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<int>("rows");
        // The last person's full number leaves one row without any ordering. The other case types
        // nothing and puts the same person first by ordering, with the count still at kLongList.
        QTest::newRow("its identity card number") << longListId(kLongList - 1) << false << 1;
        QTest::newRow("the numbers descending") << QString() << true << kLongList;
    }

    void aRowBeyondTheRowsShownIsFoundAndOrderedFirst() {
        QFETCH(QString, typed);
        QFETCH(bool, descending);
        QFETCH(int, rows);
        QWidget* list = openLongList();
        QVERIFY(list != nullptr);
        QVERIFY(type(list, QStringLiteral("Text1"), typed));
        QHeaderView* header = grid(list)->horizontalHeader();
        // The first click on a heading orders ascending and the second turns it round, so
        // descending takes two clicks and the other case none.
        for (int click = 0; click < (descending ? 2 : 0); ++click) {
            // The click goes to the header's viewport, which receives the mouse. The point lies 5
            // pixels inside the section's left edge, at half the header's height.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        }
        QCOMPARE(grid(list)->model()->index(0, 1).data().toString(), longListId(kLongList - 1));
        QCOMPARE(countText(), QStringLiteral("共 %1 条").arg(rows));
        QVERIFY(fixture->messages().isEmpty());
    }

    // Closing the record of a row far down a long list gives back that row and the rows in sight.
    void aClosedRecordGivesBackAPlaceBeyondTheFirstRows() {
        QWidget* list = openLongList();
        QVERIFY(list != nullptr);
        QTableView* view = grid(list);
        // Past the first page, yet 150 rows before the end, because kLongList is kPageRows +
        // kRowsFetched + 100. Rows therefore remain on both sides and the chosen one can stand in
        // the middle of the grid.
        const int chosenRow = store::RegisterTableModel::kPageRows + store::RegisterTableModel::kRowsFetched - 50;
        scrollUntilShown(view, chosenRow);
        const QModelIndex chosen = view->model()->index(chosenRow, 0);
        view->scrollTo(chosen, QAbstractItemView::PositionAtCenter);
        view->setFocus();
        view->setCurrentIndex(chosen);
        // The row at the upper edge of the viewport, noted before the record opens. With the
        // current row it describes the place that has to come back.
        const int topRow = view->rowAt(0);
        QTest::keyClick(view, Qt::Key_Return);
        QWidget* record = screen(QStringLiteral("frmpeoplexg"));
        QVERIFY(record != nullptr);
        QVERIFY(click(record, QStringLiteral("Command1")));
        // The same object has to return, not a new list of the same name; the typed text, the
        // order and the scroll position live in it.
        QCOMPARE(screen(QStringLiteral("frmplist")), list);
        // Painting lays the grid out again before the top row is read from it.
        list->window()->grab();
        // The row is asked of the view again, not through the index kept from before, because a
        // model index is not meant to outlive changes to its model.
        QCOMPARE(view->currentIndex().row(), chosenRow);
        QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("人%1").arg(chosenRow));
        QCOMPARE(view->rowAt(0), topRow);
        QCOMPARE(countText(), QStringLiteral("共 %1 条").arg(kLongList));
        QVERIFY(fixture->messages().isEmpty());
    }

    // "导出" writes every row of the list, not only those the grid holds so far.
    void anExportOfALongListWritesTheRowsNotYetShown() {
        QWidget* list = openLongList();
        QVERIFY(list != nullptr);
        // Makes sure that rows are still outstanding, or the export could pass by writing what the
        // grid holds.
        QVERIFY(grid(list)->model()->rowCount() < kLongList);
        const QString path = fixture->programDirectory() + QStringLiteral("/persons.csv");
        // The answer has to be in place before the click, because the file dialog is asked for
        // within it.
        fixture->answerSaveFile(path);
        QVERIFY(click(list, QStringLiteral("Command2")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("已导出 %1 条").arg(kLongList));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // trimmed() drops the last line end. Without that the split would yield an empty last
        // entry, and last() would not be the last person.
        const QList<QByteArray> lines = written.readAll().trimmed().split('\n');
        QVERIFY(lines.last().startsWith(
            (QStringLiteral("人%1,").arg(kLongList - 1) + longListId(kLongList - 1) + QLatin1Char(',')).toUtf8()));
        // The persons and one line of headings.
        QCOMPARE(lines.size(), kLongList + 1);
    }

    void anExportBeforeTheRestJoinedWritesEveryRow() {
        const int persons = store::RegisterTableModel::kPageRows + 3;
        for (int n = 0; n < persons; ++n) {
            fixture->seedPerson(
                person(QStringLiteral("ID%1").arg(n), QStringLiteral("人%1").arg(n), QStringLiteral("P-1")));
        }
        // Opened without being painted: only the first page has been read.
        output::frmplist list;
        QCOMPARE(grid(&list)->model()->rowCount(), store::RegisterTableModel::kPageRows);
        const QString path = fixture->programDirectory() + QStringLiteral("/persons.csv");
        fixture->answerSaveFile(path);
        QVERIFY(click(&list, QStringLiteral("Command2")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("已导出 %1 条").arg(persons));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Each line ends in a line feed, so the headings and the persons give persons + 1 of them.
        QCOMPARE(written.readAll().count('\n'), persons + 1);
    }

    void findNarrowsTheRowsTypedCharactersStandingForThemselves_data() {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");  // names (heads' names) of the rows, in the written order
        // The literals are UTF-8; the helper turns them into strings so that the table below stays
        // readable.
        const auto row = [](const char* name, const char* screenName, const char* typed, QStringList shown) {
            QTest::newRow(name) << QString::fromUtf8(screenName) << QString::fromUtf8(typed) << shown;
        };
        row("nothing typed", "frmplist", "", {"张三", "张%", "王_五", "王五五"});
        row("name prefix", "frmplist", "张", {"张三", "张%"});
        // As a pattern this would also match 张三. In the same way 王_ in the next row would match
        // 王五五 as well as 王_五.
        row("percent sign literal", "frmplist", "张%", {"张%"});
        row("underscore literal", "frmplist", "王_", {"王_五"});
        // The numbers of the two persons in cd-2 differ only in their last four digits, so the
        // typed part reaches just far enough to tell them apart.
        row("identity card number prefix", "frmplist", "3101041990020244", {"王五五"});
        // The household's number is ab-1, so the match ignores case; the search finds both
        // members, not the head alone.
        row("household number prefix", "frmplist", "AB-", {"张三", "张%"});
        row("inside a name is no prefix", "frmplist", "三", {});
        // The blanks are dropped before the search. 王_五 is not found, since its second character
        // is not 五.
        row("blanks around", "frmplist", " 王五 ", {"王五五"});
        // An address matches anywhere, not only at its start: 和平 stands in the middle of the first
        // address. Names and numbers match from their beginning.
        row("address part", "frmhlist", "和平", {"张三"});
        row("percent sign in an address", "frmhlist", "%", {"王_五"});
        row("head's name", "frmhlist", "王_", {"王_五"});
        row("no match", "frmhlist", "五%", {});
        row("household's address", "frmplist", "和平", {"张三", "张%"});
        // Only the second household's address holds the sign, so its two members are shown. As a
        // wildcard it would bring all four persons.
        row("percent sign in a household's address", "frmplist", "%", {"王_五", "王五五"});
        row("pinyin initials", "frmplist", "zs", {"张三"});
        row("pinyin initials in capitals", "frmplist", "ZS", {"张三"});
        row("one initial", "frmplist", "w", {"王_五", "王五五"});
        // The longest name in w is 王五五, with the initials www, so a fourth letter leaves nothing.
        row("initials beyond the name", "frmplist", "wwwx", {});
        // The underscore of 王_五 adds no initial, so its initials are ww.
        row("head's initials", "frmhlist", "ww", {"王_五"});
    }

    void findNarrowsTheRowsTypedCharactersStandingForThemselves() {
        QFETCH(QString, screenName);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        seedFindRegister();
        QWidget* list = openList(screenName);
        QVERIFY(list != nullptr);
        QVERIFY(type(list, QStringLiteral("Text1"), typed));
        // The household list shows which households by their heads.
        QCOMPARE(firstCells(list, screenName == QStringLiteral("frmhlist") ? 1 : 0), shown);
        QCOMPARE(countText(), QStringLiteral("共 %1 条").arg(grid(list)->model()->rowCount()));
        QVERIFY(fixture->messages().isEmpty());
    }

    void headingClicksOrderTheNarrowedRowsBothWays() {
        seedFindRegister();
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        QCOMPARE(countText(), QStringLiteral("共 4 条"));
        QHeaderView* header = grid(list)->horizontalHeader();
        // Looked up by its heading, so the test does not depend on where the column stands.
        const int idColumn = static_cast<int>(store::tableColumns(RegisterTable::Persons).indexOf("身份证号"));
        const auto clickHeading = [&](int section) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
        };
        clickHeading(idColumn);
        QCOMPARE(firstCells(list, idColumn),
                 QStringList({"110101198001011234", "110101200305056789", "310104199002023333", "310104199002024444"}));
        // A second click on the same heading turns the order round; the indicator in the header
        // has to agree with the rows.
        clickHeading(idColumn);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(firstCells(list, idColumn),
                 QStringList({"310104199002024444", "310104199002023333", "110101200305056789", "110101198001011234"}));
        // Typing narrows the rows but keeps the order: of the two persons named 王, 王五五 has the
        // higher number and so still comes first.
        QVERIFY(type(list, QStringLiteral("Text1"), QStringLiteral("王")));
        QCOMPARE(firstCells(list), QStringList({"王五五", "王_五"}));
        QCOMPARE(countText(), QStringLiteral("共 2 条"));
        QVERIFY(click(list, QStringLiteral("Command1")));
        QVERIFY(countText().isEmpty());
    }

    // Chinese text in pinyin order (阿 a, 曾 ceng, 何 he, 李 li, 张 zhang), whatever order its code points
    // or its writing have; the names by their indexes, the addresses without one.
    void headingClicksOrderChineseTextByPinyin_data() {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("persons' names") << "frmplist"
                                        << "姓名" << QStringList{"阿丽", "曾强", "何平", "李四", "张三"};
        QTest::newRow("heads' names") << "frmhlist"
                                      << "户主姓名" << QStringList{"阿丽", "曾强", "何平", "李四", "张三"};
        // Beijing, Chengdu, Guangzhou, Hangzhou, Shanghai. By code points 上海 would stand first, so
        // this case tells the two orders apart.
        QTest::newRow("addresses") << "frmhlist"
                                   << "住址" << QStringList{"北京", "成都", "广州", "杭州", "上海"};
    }

    void headingClicksOrderChineseTextByPinyin() {
        QFETCH(QString, screenName);
        QFETCH(QString, column);
        QFETCH(QStringList, ascending);
        // The written order matches neither expected order, of names or of addresses, so a list
        // left unordered fails.
        const QList<std::pair<QString, QString>> heads = {
            {"张三", "上海"}, {"何平", "北京"}, {"李四", "广州"}, {"阿丽", "成都"}, {"曾强", "杭州"}};
        for (qsizetype at = 0; at < heads.size(); ++at) {
            const QString number = QStringLiteral("h-%1").arg(at + 1);
            store::HouseholdRecord seeded = household(number, heads[at].first);
            seeded.address = heads[at].second;
            // Each household has its head as its one member, so the person list and the household
            // list expect the same names.
            fixture->seedHousehold(seeded, {person(QStringLiteral("ID%1").arg(at + 1), heads[at].first, number)});
        }
        QWidget* list = openList(screenName);
        QVERIFY(list != nullptr);
        const int section = static_cast<int>(store::tableColumns(entryFor(screenName).table).indexOf(column));
        QHeaderView* header = grid(list)->horizontalHeader();
        const auto clickHeading = [&] {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
        };
        clickHeading();
        QCOMPARE(firstCells(list, section), ascending);
        clickHeading();
        // Plain reversal is right because no value occurs twice; rows with equal values would not
        // need to swap places.
        QStringList descending(ascending.rbegin(), ascending.rend());
        QCOMPARE(firstCells(list, section), descending);
        QVERIFY(fixture->messages().isEmpty());
    }

    // Moved-out rows stay in the lists in grey, and the operator shows them alone or leaves them out.
    void movedOutRowsAreGreyAndShownApartOnRequest_data() {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("shown");  // names (heads' names) in the written order
        const auto row = [](const char* name, const char* screenName, const char* choice, QStringList shown) {
            QTest::newRow(name) << QString::fromUtf8(screenName) << QString::fromUtf8(choice) << shown;
        };
        // The person who moved out stands between two who stay, so leaving out the wrong row would
        // show in the result.
        row("persons, all", "frmplist", "全部", {"张三", "张小", "李四"});
        row("persons staying", "frmplist", "未迁出", {"张三", "李四"});
        row("persons moved out", "frmplist", "已迁出", {"张小"});
        row("households, all", "frmhlist", "全部", {"张三", "王五"});
        row("households staying", "frmhlist", "未迁出", {"张三"});
        row("households moved out", "frmhlist", "已迁出", {"王五"});
    }

    void movedOutRowsAreGreyAndShownApartOnRequest() {
        QFETCH(QString, screenName);
        QFETCH(QString, choice);
        QFETCH(QStringList, shown);
        seedMovedOutPersonAlone();
        // Joins the household A-1 seeded above and stays, which gives the person list a row after
        // the moved-out one. B-2 below gives the household list its moved-out row.
        fixture->seedPerson(
            person(QStringLiteral("ID3"), QStringLiteral("李四"), QStringLiteral("A-1"), QStringLiteral("子女")));
        fixture->seedHousehold(household(QStringLiteral("B-2"), QStringLiteral("王五")));
        fixture->seedMovedOutHousehold(
            {QStringLiteral("2026-12-21"), QStringLiteral("广州"), QStringLiteral("B-2"), QStringLiteral("王五")});
        QWidget* list = openList(screenName);
        QVERIFY(list != nullptr);
        QVERIFY(choose(list, QStringLiteral("Combo1"), choice));
        const int nameColumn = screenName == QStringLiteral("frmhlist") ? 1 : 0;
        QCOMPARE(firstCells(list, nameColumn), shown);
        QCOMPARE(countText(), QStringLiteral("共 %1 条").arg(shown.size()));
        QAbstractItemModel* model = grid(list)->model();
        // The flag's column is found by its heading, then used row by row to decide whether grey
        // is expected.
        const int flagColumn = static_cast<int>(store::tableColumns(entryFor(screenName).table).indexOf("是否已迁出"));
        for (int row = 0; row < model->rowCount(); ++row) {
            const bool movedOut = model->index(row, flagColumn).data().toString() == kMovedOut;
            for (int column = 0; column < model->columnCount(); ++column) {
                const QVariant colour = model->index(row, column).data(Qt::ForegroundRole);
                // A row that stays must give no colour at all, so it is painted in the normal text
                // colour. A moved-out row must give the grey in every column, not only in the
                // flag's.
                QCOMPARE(colour.isValid(), movedOut);
                if (movedOut) {
                    QCOMPARE(qvariant_cast<QColor>(colour), QColor(0x80, 0x80, 0x80));
                }
            }
        }
        QVERIFY(fixture->messages().isEmpty());
    }

    void onlyListsWithMovedOutRowsOfferTheChoice_data() {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<bool>("offered");
        QTest::newRow("households") << "frmhlist" << true;
        QTest::newRow("persons") << "frmplist" << true;
        QTest::newRow("moved-out households") << "frmyqh" << false;
        QTest::newRow("moved-out persons") << "frmyqr" << false;
    }

    void onlyListsWithMovedOutRowsOfferTheChoice() {
        QFETCH(QString, screenName);
        QFETCH(bool, offered);
        QWidget* list = openList(screenName);
        QVERIFY(list != nullptr);
        // The filter box exists on each list and is only hidden where it does not apply.
        // isVisibleTo() asks about the box relative to the list, whatever the state of the windows
        // around it.
        QCOMPARE(control<QWidget>(list, QStringLiteral("Combo1"))->isVisibleTo(list), offered);
        // Even a hidden filter has to stand at 全部, so that it does not narrow the list.
        QCOMPARE(text(list, QStringLiteral("Combo1")), QStringLiteral("全部"));
    }

    // Closing the record a row opened gives the list back as the operator left it: the typed text, the
    // order, the row (followed where its change moved it), the focus, the menus and the count.
    void aClosedRecordGivesTheListBackAsItWasLeft_data() {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("newName");        // empty: closed unchanged
        QTest::addColumn<QStringList>("rowsAfter");  // names (heads' names) in order of name
        QTest::addColumn<int>("rowAfter");           // where the record of 张三 is then
        // The rows are in order of name, so 王 comes before 张 and 张% before 张三, which puts 张三 in
        // row 3. With 张 typed two rows are left and 张三 is in row 1.
        QTest::newRow("person by Enter, closed")
            << "frmplist"
            << "" << true << "" << QStringList{"王_五", "王五五", "张%", "张三"} << 3;
        QTest::newRow("person by double click, typed text kept")
            << "frmplist"
            << "张" << false << "" << QStringList{"张%", "张三"} << 1;
        // The renamed record is followed, not its old row: 阿三 sorts before 王, so the record goes
        // from row 3 to row 0.
        QTest::newRow("person renamed, followed to its place")
            << "frmplist"
            << "" << true << "阿三" << QStringList{"阿三", "王_五", "王五五", "张%"} << 0;
        QTest::newRow("household by Enter, closed") << "frmhlist"
                                                    << "" << true << "" << QStringList{"王_五", "张三"} << 1;
    }

    void aClosedRecordGivesTheListBackAsItWasLeft() {
        QFETCH(QString, screenName);
        QFETCH(QString, typed);
        QFETCH(bool, byEnter);
        QFETCH(QString, newName);
        QFETCH(QStringList, rowsAfter);
        QFETCH(int, rowAfter);
        seedFindRegister();
        const bool persons = screenName == QStringLiteral("frmplist");
        QWidget* list = openList(screenName);
        QVERIFY(list != nullptr);
        const int nameColumn =
            static_cast<int>(store::tableColumns(entryFor(screenName).table).indexOf(persons ? "姓名" : "户主姓名"));
        QHeaderView* header = grid(list)->horizontalHeader();
        // One click orders the list by name. It comes before the typing, so both the order and the
        // text are there to be kept.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(nameColumn) + 5, header->height() / 2));
        QVERIFY(type(list, QStringLiteral("Text1"), typed));
        QTableView* view = grid(list);
        // Found by name, because its row depends on the order and on the typed text. A result of
        // -1 means it is not shown, which the next check catches.
        const int chosenRow = static_cast<int>(firstCells(list, nameColumn).indexOf(QStringLiteral("张三")));
        QVERIFY(chosenRow >= 0);
        const QModelIndex chosen = view->model()->index(chosenRow, nameColumn);
        view->setFocus();
        const QPoint at = view->visualRect(chosen).center();
        // Makes the row current by a real click. It also serves as the first half of the double
        // click in the other branch.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        if (byEnter) {
            QTest::keyClick(view, Qt::Key_Return);
        } else {
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        }
        QWidget* record = screen(persons ? QStringLiteral("frmpeoplexg") : QStringLiteral("frmhomexg"));
        QVERIFY(record != nullptr);
        // While the record is open the list is hidden, not destroyed: screen() no longer finds it,
        // but the pointer stays valid and is used again below.
        QVERIFY(screen(screenName) == nullptr);
        QVERIFY(!list->isVisible());
        if (newName.isEmpty()) {
            QVERIFY(click(record, QStringLiteral("Command1")));
        } else {
            QVERIFY(type(record, QStringLiteral("Text9"), newName));
            // Saving also closes the record, so this branch needs no click on Command1 before the
            // list is back.
            QVERIFY(click(record, QStringLiteral("Command2")));
            QCOMPARE(fixture->messages().value(0).text, QStringLiteral("人口信息修改成功"));
        }
        QCOMPARE(screen(screenName), list);
        QVERIFY(list->isVisible());
        QCOMPARE(text(list, QStringLiteral("Text1")), typed);
        QCOMPARE(header->sortIndicatorSection(), nameColumn);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(firstCells(list, nameColumn), rowsAfter);
        QCOMPARE(view->currentIndex().row(), rowAfter);
        QCOMPARE(view->currentIndex().column(), nameColumn);
        // The whole row has to be selected, not just the current cell.
        QVERIFY(view->selectionModel()->isRowSelected(rowAfter, {}));
        // The keyboard has to be back in the grid, so the operator can go on with the arrow keys.
        QCOMPARE(focusedControl(list), QStringLiteral("DataGrid1"));
        QCOMPARE(statusText(), entryFor(screenName).status);
        QVERIFY(!actionEnabled(QStringLiteral("guanli")));
        QCOMPARE(countText(), QStringLiteral("共 %1 条").arg(rowsAfter.size()));
        QVERIFY(click(list, QStringLiteral("Command1")));
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
    }

    // A row whose record left the register meanwhile opens nothing: the operator is told, the list stays.
    void aRowWhoseRecordIsGoneKeepsTheList() {
        seedFindRegister();
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        {
            store::Connection db = store::OpenDatabase();
            // Removed after the list was opened, so the grid still shows the row although its
            // record is gone. The block closes the connection before the row is opened.
            store::persons::remove(db, QStringLiteral("110101198001011234"));
        }
        QTableView* view = grid(list);
        view->setFocus();
        // Row 0 is the removed person, who was written first and stands first in a list that has
        // not been ordered.
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(fixture->messages().value(0).text, QStringLiteral("此记录已不在户籍中"));
        QCOMPARE(screen(QStringLiteral("frmplist")), list);
        QVERIFY(list->isVisible());
        QVERIFY(screen(QStringLiteral("frmpeoplexg")) == nullptr);
        QCOMPARE(statusText(), QStringLiteral("人口列表"));
    }

    void columnsFitTheIdentityCardNumbersInSight() {
        seedFindRegister();
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        QTableView* view = grid(list);
        const int idColumn = static_cast<int>(store::tableColumns(RegisterTable::Persons).indexOf("身份证号"));
        // Strictly wider than the text, because a cell has margins; a column of exactly the text's
        // width would cut it short.
        QVERIFY(view->columnWidth(idColumn) >
                QFontMetrics(view->font()).horizontalAdvance(QStringLiteral("110101198001011234")));
    }

    // The grid's own cell painting looks exactly as the style's, short texts and cut ones alike.
    void cellsLookAsTheStylePaintsThem() {
        seedFindRegister();
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        QTableView* view = grid(list);
        // Narrow enough to force both columns to cut their texts, while the other columns keep
        // some that fit.
        view->setColumnWidth(0, 30);
        view->setColumnWidth(1, 60);  // an identity card number cut short  // a name cut short
        const QImage ours = view->viewport()->grab().toImage();
        QAbstractItemDelegate* plain = view->itemDelegate();
        // The view does not take ownership of a delegate, and this one ends with the function, so
        // the grid's own is put back before that. Nothing but the delegate changes between the two
        // grabs, so a differing pixel comes from the cell painting.
        QStyledItemDelegate styles;
        view->setItemDelegate(&styles);
        const QImage theStyles = view->viewport()->grab().toImage();
        view->setItemDelegate(plain);
        QCOMPARE(ours, theStyles);
    }

    void tabLeavesTheGridAndArrowsMoveWithinIt() {
        seedFindRegister();
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        QTableView* view = grid(list);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 1);
        // A table view by default uses Tab to go to the next cell. Here it has to leave the grid,
        // so the keyboard does not get caught among the cells.
        QTest::keyClick(view, Qt::Key_Tab);
        QCOMPARE(focusedControl(list), QStringLiteral("Command2"));
        view->setFocus();
        // Back in reading order: the filter right of the find box, then the find box.
        QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusedControl(list), QStringLiteral("Combo1"));
        // Sent to whatever has the focus now, which the check above has shown to be the filter
        // box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusedControl(list), QStringLiteral("Text1"));
        // Reads the shortcut out of the button's text: 关闭(&C) gives Alt+C.
        QCOMPARE(QKeySequence::mnemonic(text(list, QStringLiteral("Command1"))), QKeySequence(Qt::ALT | Qt::Key_C));
    }

    void aRowOpensItsRecordScreen_data() {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("status");
        QTest::newRow("household by Enter") << "frmhlist" << true << "frmhomexg"
                                            << "查询修改户信息";
        QTest::newRow("household by double click") << "frmhlist" << false << "frmhomexg"
                                                   << "查询修改户信息";
        QTest::newRow("person by Enter") << "frmplist" << true << "frmpeoplexg"
                                         << "查询修改人信息";
        QTest::newRow("person by double click") << "frmplist" << false << "frmpeoplexg"
                                                << "查询修改人信息";
    }

    void aRowOpensItsRecordScreen() {
        QFETCH(QString, screenName);
        QFETCH(bool, byEnter);
        QFETCH(QString, record);
        QFETCH(QString, status);
        seedFindRegister();
        QWidget* list = openList(screenName);
        QVERIFY(list != nullptr);
        // Leaves 王_五 in row 0 of either list, so one name can be looked for in both record
        // screens.
        QVERIFY(type(list, QStringLiteral("Text1"), QStringLiteral("王")));
        QTableView* view = grid(list);
        const QModelIndex first = view->model()->index(0, 0);
        view->setFocus();
        view->setCurrentIndex(first);
        if (byEnter) {
            QTest::keyClick(view, Qt::Key_Return);
        } else {
            const QPoint at = view->visualRect(first).center();
            // A double click follows a first click on the same cell.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        }
        settle();
        QVERIFY(screen(screenName) == nullptr);
        QWidget* shown = screen(record);
        QVERIFY(shown != nullptr);
        // The record of that row: the head 王_五 of cd-2, or the person 王_五.
        bool found = false;
        // The name may be shown in a label or in an edit box, depending on the record screen, so
        // both kinds are searched.
        for (QLabel* label : shown->findChildren<QLabel*>()) {
            found = found || label->text() == QStringLiteral("王_五");
        }
        for (QLineEdit* box : shown->findChildren<QLineEdit*>()) {
            found = found || box->text() == QStringLiteral("王_五");
        }
        QVERIFY(found);
        QCOMPARE(statusText(), status);
        QVERIFY(!actionEnabled(QStringLiteral("guanli")));
        // The count belongs to the list, so it has to go while a record is open.
        QVERIFY(countText().isEmpty());
    }

    void exportWritesWhatIsShown_data() {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("csv") << "list.csv";
        QTest::newRow("xlsx") << "list.xlsx";
        QTest::newRow("pdf") << "list.pdf";
        QTest::newRow("no ending gets csv") << "list";
    }

    void exportWritesWhatIsShown() {
        QFETCH(QString, fileName);
        seedFindRegister();
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        // Two of the four persons remain, which is why the export reports 2 and must not contain
        // 王五五.
        QVERIFY(type(list, QStringLiteral("Text1"), QStringLiteral("张")));
        const QString path = fixture->programDirectory() + QLatin1Char('/') + fileName;
        fixture->answerSaveFile(path);
        QVERIFY(click(list, QStringLiteral("Command2")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("已导出 2 条"));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        // Residents' data left the register: the log says what, how many rows and to which file.
        const QStringList logged = fixture->rows(store::RegisterTable::OperatorLog).last();
        QCOMPARE(logged[5],
                 fileName.endsWith(QStringLiteral(".pdf")) ? QStringLiteral("导出PDF") : QStringLiteral("导出"));
        QVERIFY2(logged[8].startsWith(QStringLiteral("人口列表，共 2 条；文件：")), qPrintable(logged[8]));
        // A name without an ending is logged as the file really written: for list the entry ends
        // in list.csv.
        QVERIFY2(
            logged[8].endsWith(QFileInfo(path).fileName()) || logged[8].endsWith(fileName + QStringLiteral(".csv")),
            qPrintable(logged[8]));
        if (fileName.endsWith(QStringLiteral(".xlsx"))) {
            // A workbook may keep its texts in the shared strings or in the sheet itself, so the
            // name may be in either but the filtered-out one must be in neither.
            const QByteArray strings = zipEntries(path).value(QStringLiteral("xl/sharedStrings.xml"));
            const QByteArray sheet = zipEntries(path).value(QStringLiteral("xl/worksheets/sheet1.xml"));
            QVERIFY(strings.contains(QStringLiteral("张%").toUtf8()) || sheet.contains(QStringLiteral("张%").toUtf8()));
            QVERIFY(!strings.contains(QStringLiteral("王五五").toUtf8()) &&
                    !sheet.contains(QStringLiteral("王五五").toUtf8()));
        } else if (fileName.endsWith(QStringLiteral(".pdf"))) {
            QCOMPARE(pdfPages(path), 1);
        } else {
            // For the case without an ending, the file is looked for under the name with .csv
            // added.
            QFile file(path.endsWith(QStringLiteral(".csv")) ? path : path + QStringLiteral(".csv"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding. Its
            // three bytes are cut off before the lines are split, or they would stand before the
            // first heading.
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
            const QList<QByteArray> lines = bytes.mid(3).split('\n');
            QCOMPARE(lines.size(), 4);  // headings, two rows, the end of the last line
            QVERIFY(lines[0].startsWith(QStringLiteral("姓名,身份证号").toUtf8()));
            QVERIFY(lines[1].startsWith(QStringLiteral("张三,110101198001011234").toUtf8()));
            QVERIFY(lines[2].startsWith(QStringLiteral("张%,110101200305056789").toUtf8()));
        }
    }

    // A name typed into the register reaches a spreadsheet as text, never as a formula.
    void csvExportKeepsFormulaLookingTextsTexts() {
        fixture->seedPerson(
            person(QStringLiteral("ID1"), QStringLiteral("=HYPERLINK(\"http://x\",\"y\")"), QStringLiteral("A-1")));
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        const QString path = fixture->programDirectory() + QStringLiteral("/list.csv");
        fixture->answerSaveFile(path);
        QVERIFY(click(list, QStringLiteral("Command2")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("已导出 1 条"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 3);  // headings, the row, the end of the last line
        // The apostrophe in front makes the cell a text. Because the name holds quotes and a
        // comma, the field is put in quotes and each quote inside it is doubled, the usual CSV
        // escaping; the plain ID1 after it needs none.
        QVERIFY2(lines[1].startsWith("\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",ID1,"), lines[1].constData());
    }

    void exportFollowsTheUmask_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("mode");
        for (const QString& fileName :
             {QStringLiteral("list.csv"), QStringLiteral("list.xlsx"), QStringLiteral("list.pdf")}) {
            // The modes are octal and follow from 0666 with the mask's bits taken away: 077 leaves
            // 0600, 022 leaves 0644. Each format is tried, so each has to respect the mask.
            QTest::newRow(qPrintable(fileName + QStringLiteral(", umask 077"))) << fileName << 077 << 0600;
            QTest::newRow(qPrintable(fileName + QStringLiteral(", umask 022"))) << fileName << 022 << 0644;
        }
    }

    void exportFollowsTheUmask() {
        QFETCH(QString, fileName);
        QFETCH(int, umask);
        QFETCH(int, mode);
        seedFindRegister();
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        const QString path = fixture->programDirectory() + QLatin1Char('/') + fileName;
        fixture->answerSaveFile(path);
        {
            // The umask holds for the whole process, so the block limits it to the export. The
            // answer and the path are prepared before it.
            const UmaskFor mask(static_cast<mode_t>(umask));
            QVERIFY(click(list, QStringLiteral("Command2")));
        }
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("已导出 4 条"));
        QCOMPARE(modeOf(path), mode);
    }

    void anExportThatCannotBeWrittenLeavesNothing() {
        seedFindRegister();
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        // The directory does not exist, and the export is not expected to create it. The warning
        // has to name the full path.
        const QString path = fixture->programDirectory() + QStringLiteral("/missing/list.csv");
        fixture->answerSaveFile(path);
        QVERIFY(click(list, QStringLiteral("Command2")));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY(fixture->lastMessage().text.contains(path));
        QVERIFY(!QFile::exists(path));
        // Without this the first warning would still be in the messages, and the check after the
        // cancelled dialog would fail.
        fixture->clearMessages();
        QVERIFY(click(list, QStringLiteral("Command2")));  // cancelled dialog
        QVERIFY(fixture->messages().isEmpty());
    }

    void shots() {
        HUJI_SHOTS_ONLY();
        // Both registers are seeded together, so the pictures show a moved-out person beside the
        // names used for searching; the second picture has the list narrowed to 张.
        seedMovedOutPersonAlone();
        seedFindRegister();
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        shoot(list->window(), QStringLiteral("frmplist"));
        QVERIFY(type(list, QStringLiteral("Text1"), QStringLiteral("张")));
        shoot(list->window(), QStringLiteral("frmplist-found"));
    }
};

HUJI_TEST_MAIN(ListsTest)
#include "tst_lists.moc"
