// The operator log viewer reads whole: columns as wide as their texts (the time never cut), and the
// row under the cursor shown in full below the grid, a long detail also in its cell's tooltip.
#include <QHeaderView>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QToolTip>

#include "admin/install.h"
#include "shell/mainfrm.h"
#include "store/connection.h"
#include "store/oplog.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
namespace kinds = store::oplog::kinds;

namespace {

const QStringList kHeadings = {QStringLiteral("序号"),     QStringLiteral("时间"), QStringLiteral("用户"),
                               QStringLiteral("工作站"),   QStringLiteral("操作"), QStringLiteral("对象"),
                               QStringLiteral("相关对象"), QStringLiteral("详情")};
constexpr int kTime = 1;
constexpr int kWorkstation = 3;
constexpr int kDetails = 7;

// A change of many columns, as a household's correction logs it, with text that looks like markup.
QString longDetails() {
    QStringList changes;
    for (int n = 1; n <= 12; ++n) {
        changes << QStringLiteral("住址%1：北京市东城区某某街道<b>%1</b>号院 → 北京市西城区某某胡同 %1 & 号").arg(n);
    }
    return changes.join(QStringLiteral("；"));
}

void logAt(const QDateTime& at, const QString& workstation, const QString& details) {
    store::Connection db = store::OpenDatabase();
    store::oplog::record(db, {QStringLiteral("admin"), workstation, at},
                         {kinds::kModifyHousehold, QStringLiteral("ab-1"), {}, details});
}

// The width a cell's text takes as the grid's delegate lays it out.
int neededWidth(QTableView* grid, int row, int column) {
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.font = grid->font();
    option.features |= QStyleOptionViewItem::HasDisplay;
    return grid->itemDelegate()->sizeHint(option, grid->model()->index(row, column)).width();
}

// The short columns on one line as the grid shows them, then the whole detail.
QString wholeRowAsShown(const QStringList& cells, const QString& details) {
    QStringList fields;
    for (int column = 0; column < kDetails; ++column) {
        fields << kHeadings[column] + QStringLiteral("：") + cells.value(column);
    }
    return fields.join(QStringLiteral("　")) + QStringLiteral("\n详情：") + details;
}

}  // namespace

class LogViewerTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

    QTableView* openViewer() {
        if (!triggerAction(QStringLiteral("rizhi"))) {
            return nullptr;
        }
        settle();
        return control<QTableView>(screen(QStringLiteral("frmrizhi")), QStringLiteral("DataGrid1"));
    }

    // Rows with the widest times a day has, a long workstation name and a long detail.
    void seedLog() {
        logAt(QDateTime(QDate(2026, 1, 5), QTime(6, 5, 0)), QStringLiteral("pc"),
              QStringLiteral("户别：农业 → 非农业"));
        logAt(QDateTime(QDate(2026, 12, 25), QTime(16, 55, 48)),
              QStringLiteral("户籍科第二窗口工作站-东城区政务服务中心-2026-备用机"), longDetails());
    }

  private Q_SLOTS:
    void initTestCase() { admin::install(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        seedLog();
        fixture->login()->resize(1100, 720);
    }
    void cleanup() { fixture.reset(); }

    // Every column but the free texts is as wide as its widest text, so the time reads whole; a long
    // workstation name takes no more than its share, and the details still begin in sight.
    void columnsFitTheirTexts() {
        QTableView* grid = openViewer();
        QVERIFY(grid != nullptr);
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            for (const int column : {0, kTime, 4, 5}) {
                QVERIFY2(neededWidth(grid, row, column) <= grid->columnWidth(column),
                         qPrintable(grid->model()->index(row, column).data().toString()));
            }
        }
        QVERIFY(grid->columnWidth(kWorkstation) < neededWidth(grid, 0, kWorkstation));
        QVERIFY(grid->columnWidth(kWorkstation) <= grid->viewport()->width() / 4);
        QVERIFY(grid->columnViewportPosition(kDetails) + grid->fontMetrics().averageCharWidth() * 20 <
                grid->viewport()->width());
    }

    // The row the operator moves to, by mouse or arrow key, is shown whole below the grid, its long
    // detail included and its text shown as written.
    void theRowUnderTheCursorReadsWhole() {
        QTableView* grid = openViewer();
        QVERIFY(grid != nullptr);
        QWidget* viewer = screen(QStringLiteral("frmrizhi"));
        auto* pane = control<QPlainTextEdit>(viewer, QStringLiteral("Text5"));
        QVERIFY(pane != nullptr);
        QVERIFY(pane->isReadOnly());
        QVERIFY(pane->toPlainText().isEmpty());
        const QList<QStringList> shown = gridRows(viewer);

        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 2)).center());
        QCOMPARE(pane->toPlainText(), wholeRowAsShown(shown[0], longDetails()));
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(pane->toPlainText(), wholeRowAsShown(shown[1], QStringLiteral("户别：农业 → 非农业")));

        // Another search shows other rows: what the pane showed is gone with them.
        QVERIFY(type(viewer, QStringLiteral("Text4"), QStringLiteral("ab-1")));
        QVERIFY(click(viewer, QStringLiteral("Command1")));
        QVERIFY(pane->toPlainText().isEmpty());
    }

    // Resting the mouse on a detail shows all of it, wrapped, its markup-like text as written.
    void aLongDetailHasItsTooltip() {
        QTableView* grid = openViewer();
        QVERIFY(grid != nullptr);
        const QRect cell = grid->visualRect(grid->model()->index(0, kDetails));
        QHelpEvent hover(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid->viewport(), &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(), longDetails());
        QToolTip::hideText();
    }
};

HUJI_TEST_MAIN(LogViewerTest)
#include "tst_logviewer.moc"
