#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QTableView>

#include "output/install.h"
#include "output/listscreen.h"
#include "store/connection.h"
#include "store/operations.h"
#include "store/paths.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/shots.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using store::RegisterTable;

namespace {

const QString kMovedOut = QStringLiteral("是");

struct ListEntry {
    QString entry;
    QString screen;
    QString caption;
    QString status;
    RegisterTable table;
};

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
    qFatal("no list screen %s", qPrintable(screen));
}

QTableView* grid(QWidget* list) {
    return control<QTableView>(list, QStringLiteral("DataGrid1"));
}

QStringList headings(QWidget* list) {
    QAbstractItemModel* model = grid(list)->model();
    QStringList result;
    for (int column = 0; column < model->columnCount(); ++column) {
        result << model->headerData(column, Qt::Horizontal).toString();
    }
    return result;
}

}  // namespace

class ListsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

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
        click(list, QStringLiteral("Command1"));
        return rows;
    }

    void seedMovedOutPersonAlone() {
        fixture->seedHousehold(
            household(QStringLiteral("A-1"), QStringLiteral("张三")),
            {person(QStringLiteral("ID1"), QStringLiteral("张三"), QStringLiteral("A-1")),
             person(QStringLiteral("ID2"), QStringLiteral("张小"), QStringLiteral("A-1"), QStringLiteral("子女"))});
        fixture->seedMovedOutPerson({QStringLiteral("2026-12-20"), QStringLiteral("上海"), QStringLiteral("张小"),
                                     QStringLiteral("ID2"), QStringLiteral("A-1")});
    }

  private Q_SLOTS:
    void initTestCase() { output::install(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        fixture->login();
    }
    void cleanup() { fixture.reset(); }

    void emptyTableShowsItsHeadingsAndNoRows_data() {
        QTest::addColumn<QString>("screenName");
        for (const ListEntry& entry : listEntries()) {
            QTest::newRow(qPrintable(entry.screen)) << entry.screen;
        }
    }

    void emptyTableShowsItsHeadingsAndNoRows() {
        QFETCH(QString, screenName);
        const ListEntry& entry = entryFor(screenName);
        QWidget* list = openList(screenName);
        QVERIFY(list != nullptr);
        QCOMPARE(list->windowTitle(), entry.caption);
        QCOMPARE(headings(list), store::tableColumns(entry.table));
        QCOMPARE(grid(list)->model()->rowCount(), 0);
        QCOMPARE(text(list, QStringLiteral("Command1")), QStringLiteral("关闭(&C)"));
        QCOMPARE(statusText(), entry.status);
        QVERIFY(!actionEnabled(QStringLiteral("guanli")));
        auto* frame = qobject_cast<QMdiSubWindow*>(list->parentWidget());
        QVERIFY(frame != nullptr && frame->isMaximized());
    }

    void gridShowsSongTypeAtNinePoints() {
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        for (const QFont& font : {grid(list)->font(), grid(list)->horizontalHeader()->font()}) {
            QCOMPARE(font.family(), QStringLiteral("宋体"));
            QCOMPARE(font.pointSizeF(), 9.0);
        }
    }

    void closeRestoresTheMenus_data() { emptyTableShowsItsHeadingsAndNoRows_data(); }

    void closeRestoresTheMenus() {
        QFETCH(QString, screenName);
        QWidget* list = openList(screenName);
        QVERIFY(list != nullptr);
        QVERIFY(click(list, QStringLiteral("Command1")));
        QVERIFY(screen(screenName) == nullptr);
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        QVERIFY(actionEnabled(QStringLiteral("guanli")));
        QVERIFY(actionEnabled(QStringLiteral("Command1")));
    }

    void everyColumnOfEveryRowInTheTablesOrder() {
        seedMovedOutPersonAlone();
        QCOMPARE(rowsOf(QStringLiteral("frmplist")), fixture->rows(RegisterTable::Persons));
        QCOMPARE(rowsOf(QStringLiteral("frmhlist")), fixture->rows(RegisterTable::Households));
        const QList<QStringList> persons = fixture->rows(RegisterTable::Persons);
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
            store::operations::moveHouseholdOut(db, {QStringLiteral("2026-12-21"), QStringLiteral("广州"),
                                                     QStringLiteral("B-2"), QStringLiteral("李四")});
        }
        const QList<QStringList> households = rowsOf(QStringLiteral("frmhlist"));
        QCOMPARE(households.size(), 2);
        QCOMPARE(households[1][2], QStringLiteral("B-2"));
        QCOMPARE(households[1].last(), kMovedOut);
        QCOMPARE(households[0].last(), QString());
        const QList<QStringList> movedOut = rowsOf(QStringLiteral("frmyqh"));
        QCOMPARE(movedOut.size(), 1);
        QCOMPARE(movedOut[0], (QStringList{QStringLiteral("2026-12-21"), QStringLiteral("广州"), QStringLiteral("B-2"),
                                           QStringLiteral("李四")}));
        const QList<QStringList> persons = rowsOf(QStringLiteral("frmplist"));
        QCOMPARE(persons.size(), 1);
        QCOMPARE(persons[0][1], QStringLiteral("ID1"));
        QVERIFY(rowsOf(QStringLiteral("frmyqr")).isEmpty());
    }

    void personMovedOutAloneIsInBothPersonLists() {
        seedMovedOutPersonAlone();
        const QList<QStringList> persons = rowsOf(QStringLiteral("frmplist"));
        QCOMPARE(persons.size(), 2);
        QCOMPARE(persons[1][1], QStringLiteral("ID2"));
        QCOMPARE(persons[1].last(), kMovedOut);
        const QList<QStringList> movedOut = rowsOf(QStringLiteral("frmyqr"));
        QCOMPARE(movedOut.size(), 1);
        QCOMPARE(movedOut[0][3], QStringLiteral("ID2"));
    }

    void cancelledRecordsAreInNoList() {
        seedMovedOutPersonAlone();
        fixture->seedHousehold(household(QStringLiteral("B-2"), QStringLiteral("李四")),
                               {person(QStringLiteral("ID3"), QStringLiteral("李四"), QStringLiteral("B-2"))});
        {
            store::Connection db = store::OpenDatabase();
            store::operations::cancelPerson(db, QStringLiteral("ID2"));
            store::operations::cancelHousehold(db, QStringLiteral("B-2"));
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
        QVERIFY(rowsOf(QStringLiteral("frmplist")).isEmpty());
        fixture->seedPerson(person(QStringLiteral("ID9"), QStringLiteral("王五"), QStringLiteral("C-3")));
        const QList<QStringList> persons = rowsOf(QStringLiteral("frmplist"));
        QCOMPARE(persons.size(), 1);
        QCOMPARE(persons[0][1], QStringLiteral("ID9"));
    }

    void typingIntoACellChangesNothing() {
        fixture->seedPerson(person(QStringLiteral("ID9"), QStringLiteral("王五"), QStringLiteral("C-3")));
        const QByteArray before = fixture->registerBytes();
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        QTableView* view = grid(list);
        const QModelIndex name = view->model()->index(0, 0);
        view->setCurrentIndex(name);
        view->setFocus();
        QTest::keyClicks(view, QStringLiteral("abc"));
        QTest::keyClick(view, Qt::Key_F2);
        QTest::keyClicks(view, QStringLiteral("xyz"));
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(!(view->model()->flags(name) & Qt::ItemIsEditable));
        QCOMPARE(name.data().toString(), QStringLiteral("王五"));
        QCOMPARE(fixture->registerBytes(), before);
    }

    void aListOfAnUnreadableRegisterSaysSoAndStillCloses() {
        QVERIFY(QFile::remove(store::registerPath()));
        QWidget* list = openList(QStringLiteral("frmhlist"));
        QVERIFY(list != nullptr);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY(!fixture->lastMessage().text.isEmpty());
        QVERIFY(click(list, QStringLiteral("Command1")));
        QCOMPARE(statusText(), QStringLiteral("<就绪>"));
        QVERIFY(actionEnabled(QStringLiteral("guanli")));
    }

    void aPageThatCannotBeReadWhileScrollingIsReportedOnce() {
        for (int n = 0; n < 2 * store::RegisterTableModel::kPageRows; ++n) {
            fixture->seedPerson(
                person(QStringLiteral("ID%1").arg(n), QStringLiteral("人%1").arg(n), QStringLiteral("P-1")));
        }
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        list->window()->grab();
        QVERIFY(fixture->messages().isEmpty());
        QVERIFY(QFile::remove(store::registerPath()));
        grid(list)->scrollToBottom();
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

    void shots() {
        HUJI_SHOTS_ONLY();
        seedMovedOutPersonAlone();
        QWidget* list = openList(QStringLiteral("frmplist"));
        QVERIFY(list != nullptr);
        shoot(list->window(), QStringLiteral("frmplist"));
    }
};

HUJI_TEST_MAIN(ListsTest)
#include "tst_lists.moc"
