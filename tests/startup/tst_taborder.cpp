/*
 * Walks the Tab focus chain of the program's screens and dialogs and checks that it runs in
 * reading order and visits no control twice. A data table names either a menu entry with the
 * screen it opens, or a route function that types and clicks its way to a later screen. The test
 * opens the window, reduces its focus chain to a list of controls and compares neighbours by
 * position. A fresh register is seeded and logged in before each row, because the routes type
 * persons, households and an account that must exist.
 */
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QtTest>

#include "app/launch.h"
#include "query/queryscenes.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using namespace huji::test::queryscenes;

namespace {

// Controls whose tops differ by no more than this stand on one row.
constexpr int kRowTolerance = 8;

const QString kClerk = QStringLiteral("clerk");
const QString kClerkPassword = QStringLiteral("abc");

// Opens a screen or dialog as the operator reaches it, on the register of the query scenes; null when it
// could not be reached.
using Route = QWidget* (*)();

// Passes null through, so that routes can be nested without checks of their own. Entries are typed
// in list order and the first one refused ends the route. The result is the screen that was
// clicked, not the one the click opens; openedBy() looks that one up.
QWidget* typedAndClicked(QWidget* w, const QList<std::pair<QString, QString>>& entries, const QString& button) {
    if (w == nullptr) {
        return nullptr;
    }
    for (const auto& [name, value] : entries) {
        if (!type(w, name, value)) {
            return nullptr;
        }
    }
    return click(w, button) ? w : nullptr;
}

// The argument is evaluated before the call, so the click has already happened when the screen is
// looked up by name.
QWidget* openedBy(QWidget* clicked, const QString& name) {
    return clicked == nullptr ? nullptr : screen(name);
}

QWidget* personForm(const QString& operation) {
    QWidget* check = openScreen(QStringLiteral("rupeople"), QStringLiteral("frmxz1"));
    if (check == nullptr || !click(check, operation)) {
        return nullptr;
    }
    return openedBy(typedAndClicked(check, {{"Text1", "ab"}, {"Text2", "1"}}, QStringLiteral("Command1")),
                    QStringLiteral("frmpeople"));
}

// The person form for the head of a new household, after the household form's "下一步".
QWidget* headForm() {
    QWidget* home = openScreen(QStringLiteral("ruhome"), QStringLiteral("frmhome"));
    if (home == nullptr || !choose(home, QStringLiteral("Combo1"), QStringLiteral("非农业户口"))) {
        return nullptr;
    }
    return openedBy(typedAndClicked(home, {{"Text5", "zz"}, {"Text1", "张三"}, {"Text2", "和平里一号"}}, "Command3"),
                    QStringLiteral("frmpeople"));
}

// Both chupeople and peoplezx end in frmqcren, so the entry decides which variant of the record is
// walked.
QWidget* personRecord(const QString& entry, const QString& check) {
    return openedBy(typedAndClicked(openScreen(entry, check), {{"Text1", kMemberId}}, QStringLiteral("Command2")),
                    QStringLiteral("frmqcren"));
}

QWidget* householdRecord(const QString& entry, const QString& check) {
    return openedBy(
        typedAndClicked(openScreen(entry, check), {{"Text1", "ab"}, {"Text2", "1"}}, QStringLiteral("Command2")),
        QStringLiteral("frmqchu"));
}

QWidget* printDialog(const QList<std::pair<QString, QString>>& entries, const QString& button, const QString& name) {
    return openedBy(typedAndClicked(openScreen(QStringLiteral("card"), QStringLiteral("frmprint")), entries, button),
                    name);
}

// The control a widget of the focus chain belongs to: the inner editor of a combo box or spin box, or the
// viewport of a table, stands for its control.
QWidget* controlOf(QWidget* widget, QWidget* window) {
    QWidget* control = widget;
    // The walk goes on up to the window instead of stopping at the first match, so the outermost
    // match wins. A widget with no such ancestor stands for itself.
    for (QWidget* w = widget; w != nullptr && w != window; w = w->parentWidget()) {
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QAbstractScrollArea*>(w)) {
            control = w;
        }
    }
    return control;
}

// Qt::StrongFocus contains the TabFocus bit and passes, while Qt::ClickFocus does not. Visibility
// and enabling take the parents into account, so a box in a disabled frame is left out.
bool takesTabFocus(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled();
}

// The window's controls in the order Tab visits them.
QList<QWidget*> focusChain(QWidget* window) {
    QList<QWidget*> chain;
    QWidget* w = window->nextInFocusChain();
    // The focus chain is a ring that leads back to the window, which ends the loop; the step limit
    // ends it if that never happens.
    for (int step = 0; w != window && step < 100000; ++step, w = w->nextInFocusChain()) {
        if (!window->isAncestorOf(w) || !takesTabFocus(w)) {
            continue;
        }
        QWidget* control = controlOf(w, window);
        // Only repeats in a row are merged: a combo box followed by its own editor gives one
        // entry. A control met again later is added a second time, which the test then reports.
        if (chain.isEmpty() || chain.last() != control) {
            chain << control;
        }
    }
    return chain;
}

// The widget directly inside `container` that holds `w` (or `w` itself).
QWidget* partOf(QWidget* w, const QWidget* container) {
    // The container must be an ancestor of the widget, as commonContainer() provides; the loop has
    // no other end.
    while (w->parentWidget() != container) {
        w = w->parentWidget();
    }
    return w;
}

// Starts above the first widget, so the result is the nearest strict ancestor of both, at the
// latest the window for controls of one focus chain.
QWidget* commonContainer(QWidget* a, QWidget* b) {
    for (QWidget* c = a->parentWidget(); c != nullptr; c = c->parentWidget()) {
        if (c->isAncestorOf(b)) {
            return c;
        }
    }
    return nullptr;
}

// Reading order: the next control is lower, or on the same row and to its right. Controls inside one frame
// are read together, so two controls in different frames compare as their frames do.
bool readsBefore(QWidget* a, QWidget* b) {
    const QWidget* container = commonContainer(a, b);
    const QPoint first = partOf(a, container)->pos();
    const QPoint next = partOf(b, container)->pos();
    const int down = next.y() - first.y();
    // With tops at 100 and 106 the difference is 6, so the two share a row and the left edge
    // decides; with tops at 100 and 109 the second is lower wherever it stands. Equal positions do
    // not count as in order.
    return down > kRowTolerance || (std::abs(down) <= kRowTolerance && next.x() > first.x());
}

QString describe(QWidget* control, QWidget* window) {
    const QPoint at = control->mapTo(window, QPoint(0, 0));
    return QStringLiteral("%1 (%2,%3)").arg(control->objectName()).arg(at.x()).arg(at.y());
}

}  // namespace

// Lets QTest carry the function pointer in a data column; the macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Route)

class TabOrderTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

  private Q_SLOTS:
    void initTestCase() { installScreens(); }
    void init() {
        // QTest runs this before each data row, so what one route changes in the register does not
        // reach the next.
        fixture = std::make_unique<RegisterFixture>();
        seedRegister(*fixture);
        fixture->seedUser(kClerk, kClerkPassword);
        fixture->login();
    }
    void cleanup() { fixture.reset(); }

    void tabFollowsReadingOrder_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("firstFocus");

        // Working screens and dialogs that a menu entry opens by itself.
        const QList<QStringList> entries = {{"ruhome", "frmhome"},
                                            {"rupeople", "frmxz1", "Text1"},
                                            {"chuhao", "frmchuhao"},
                                            {"czhuzhi", "frmczhuzhi"},
                                            {"hxinxi", "frmcxh"},
                                            {"rxinxi", "frmcxp"},
                                            {"chupeople", "frmqcr"},
                                            {"peoplezx", "frmzxr"},
                                            {"chuhome", "frmqch"},
                                            {"homezx", "frmzxh"},
                                            {"allh", "frmhlist"},
                                            {"allp", "frmplist"},
                                            {"qianchuh", "frmyqh"},
                                            {"qianchur", "frmyqr"},
                                            {"hbaobiao", "DataReport1"},
                                            {"pbaobiao", "DataReport2"},
                                            {"card", "frmprint"},
                                            {"userlist", "frmuserlist"},
                                            {"adduser", "frmzj"},
                                            {"mfy", "frmxg"},
                                            {"del", "frmsc"},
                                            {"backupdb", "frmbackup"},
                                            {"qinguser", "ts6"},
                                            {"qinghu", "ts7"},
                                            {"qingall", "ts8"},
                                            {"rizhi", "frmrizhi", "Text1"}};
        for (const QStringList& e : entries) {
            // value(2) gives an empty string for the entries with only two parts, which switches
            // the focus check off for them.
            QTest::newRow(qPrintable(e[1])) << e[0] << e[1] << Route(nullptr) << e.value(2);
        }

        // Record screens and confirmations, reached through the screen before them.
        const auto row = [](const char* name, Route route) {
            // The empty strings fill the columns that are read only when the route is null. The
            // lambdas passed in capture nothing, which lets them convert to the plain function
            // pointer.
            QTest::newRow(name) << QString() << QString() << route << QString();
        };
        // Choices that enable the boxes beside them.
        row("frmhome moved in", [] { return typedAndClicked(openScreen("ruhome", "frmhome"), {}, "Option3"); });
        // Disabled boxes are left out of the chain, so each choice needs a row of its own to have
        // its boxes walked.
        row("frmczhuzhi by number", [] { return typedAndClicked(openScreen("czhuzhi", "frmczhuzhi"), {}, "Option1"); });
        row("frmczhuzhi by identity card",
            [] { return typedAndClicked(openScreen("czhuzhi", "frmczhuzhi"), {}, "Option2"); });
        row("frmpeople head", headForm);
        row("frmpeople adding", [] { return personForm("Option1"); });
        row("frmpeople moving in", [] { return personForm("Option2"); });
        row("frmhomexg", [] { return openHouseholdRecord("ab", "1"); });
        row("frmpeoplexg", [] { return openPersonRecord(kMemberId); });
        row("frmqcren moving out", [] { return personRecord("chupeople", "frmqcr"); });
        row("frmqcren cancelling", [] { return personRecord("peoplezx", "frmzxr"); });
        row("frmqchu moving out", [] { return householdRecord("chuhome", "frmqch"); });
        row("frmqchu cancelling", [] { return householdRecord("homezx", "frmzxh"); });
        row("ts2", [] {
            return openedBy(typedAndClicked(personRecord("chupeople", "frmqcr"), {{"Text8", "深圳"}}, "Command5"),
                            "ts2");
        });
        row("ts3", [] { return openedBy(typedAndClicked(personRecord("peoplezx", "frmzxr"), {}, "Command3"), "ts3"); });
        row("ts4", [] {
            return openedBy(typedAndClicked(householdRecord("chuhome", "frmqch"), {{"Text4", "深圳"}}, "Command4"),
                            "ts4");
        });
        row("ts5",
            [] { return openedBy(typedAndClicked(householdRecord("homezx", "frmzxh"), {}, "Command3"), "ts5"); });
        row("frmpt", [] { return printDialog({{"Text1", "ab"}, {"Text2", "1"}}, "Command1", "frmpt"); });
        row("frmpt2", [] { return printDialog({{"Text3", kHeadId}}, "Command2", "frmpt2"); });
        row("ts1", [] {
            return openedBy(
                typedAndClicked(openScreen("del", "frmsc"), {{"Text1", kClerk}, {"Text2", kClerkPassword}}, "Command1"),
                "ts1");
        });
    }

    void tabFollowsReadingOrder() {
        QFETCH(QString, entry);
        QFETCH(QString, screenName);
        QFETCH(Route, route);
        QFETCH(QString, firstFocus);
        QWidget* window = route != nullptr ? route() : openScreen(entry, screenName);
        QVERIFY2(window != nullptr, "the screen could not be reached");

        const QList<QWidget*> chain = focusChain(window);
        // An empty chain would let the loop below pass without comparing anything.
        QVERIFY(!chain.isEmpty());
        QStringList visited;
        for (QWidget* control : chain) {
            visited << describe(control, window);
        }
        const QString walk = visited.join(QStringLiteral(" → "));
        for (int i = 1; i < chain.size(); ++i) {
            // indexOf() finds the first occurrence, so a control that comes back at position 5
            // after standing at 2 gives 2 and fails. Checked first, it is named as a repeat and
            // not as a wrong order.
            QVERIFY2(chain.indexOf(chain[i]) == i, qPrintable(QStringLiteral("visited twice: ") + walk));
            QVERIFY2(readsBefore(chain[i - 1], chain[i]), qPrintable(visited[i - 1] + QStringLiteral(" before ") +
                                                                     visited[i] + QStringLiteral(": ") + walk));
        }
        // Only the frmxz1 and frmrizhi rows name a control that must hold the focus on opening.
        if (!firstFocus.isEmpty()) {
            QCOMPARE(focusedControl(window), firstFocus);
        }
    }
};

HUJI_TEST_MAIN(TabOrderTest)
#include "tst_taborder.moc"
