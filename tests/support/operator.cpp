/*
 * Looks up menu entries, windows and controls by object name, starting from theMainWindow(), and
 * works them through Qt's own events and signals. An action first checks that an operator could
 * perform it; a refusal prints a line on stderr and returns false. Triggering, clicking and
 * choosing then call settle(), so the next lookup meets the widgets that resulted. Typing and the
 * reading functions leave the event queue alone, and nothing is remembered between calls.
 */
#include "support/operator.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>
#include <QtTest>
#include <cstdio>

#include "shell/mainfrm.h"
#include "support/testmain.h"

namespace huji::test {

namespace {

void complain(const QString& what) {
    std::fprintf(stderr, "operator: %s\n", qPrintable(what));
}

// Searches the whole object tree below the main window; when several actions share a name, the
// first one found is used. Returns null without complaint, so that actionEnabled() can ask about
// missing names quietly.
QAction* findAction(const QString& name) {
    mainfrm* window = theMainWindow();
    if (window == nullptr) {
        return nullptr;
    }
    const auto actions = window->findChildren<QAction*>(name);
    return actions.isEmpty() ? nullptr : actions.first();
}

// An entry can be chosen only when every menu above it can be opened.
bool reachable(QAction* action) {
    if (!action->isEnabled()) {
        return false;
    }
    // Follows QObject ownership, so the menus checked are those among the action's parents. One
    // disabled submenu title anywhere on that chain makes the entry unreachable, even if the entry
    // itself is enabled.
    for (QObject* parent = action->parent(); parent != nullptr; parent = parent->parent()) {
        if (auto* menu = qobject_cast<QMenu*>(parent)) {
            if (!menu->menuAction()->isEnabled()) {
                return false;
            }
        }
    }
    mainfrm* window = theMainWindow();
    return window != nullptr && window->isEnabled();
}

}  // namespace

// Must run before the QApplication is constructed, because Qt picks its platform plugin there. The
// offscreen platform needs no display.
void prepareEnvironment() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LANG", "C.UTF-8");
}

void settle() {
    // processEvents() does not reliably carry out deleteLater() when no event loop is running, so
    // deferred deletions are sent explicitly. The second pass removes objects that were discarded
    // by the events handled in between.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool triggerAction(const QString& name) {
    // Earlier deletions are finished first, so that an action of a discarded screen cannot be
    // picked.
    settle();
    QAction* action = findAction(name);
    if (action == nullptr) {
        complain(QStringLiteral("no menu entry or button named %1").arg(name));
        return false;
    }
    if (!reachable(action)) {
        complain(QStringLiteral("%1 is disabled").arg(name));
        return false;
    }
    action->trigger();
    settle();
    return true;
}

// Looks at the action's own flag alone: an enabled entry under a disabled menu gives true here,
// while triggerAction() refuses it. An unknown name gives false.
bool actionEnabled(const QString& name) {
    QAction* action = findAction(name);
    return action != nullptr && action->isEnabled();
}

bool openMenu(const QString& name) {
    mainfrm* window = theMainWindow();
    auto* menu = window == nullptr ? nullptr : window->findChild<QMenu*>(name);
    if (menu == nullptr || !menu->menuAction()->isEnabled()) {
        complain(QStringLiteral("menu %1 cannot be opened").arg(name));
        return false;
    }
    // Emitting the signals runs the connected slots at once without a popup on screen, which would
    // grab input and have to be closed again.
    Q_EMIT menu->aboutToShow();
    Q_EMIT menu->aboutToHide();
    return true;
}

QStringList menuItems(const QString& menu) {
    mainfrm* window = theMainWindow();
    QWidget* shown = window == nullptr ? nullptr
                     : menu.isEmpty()  ? static_cast<QWidget*>(window->menuBar())
                                       : window->findChild<QMenu*>(menu);
    QStringList items;
    if (shown == nullptr) {
        complain(QStringLiteral("no menu named %1").arg(menu));
        return items;
    }
    for (QAction* action : shown->actions()) {
        // An action named "a" with the text "&B" gives "a &B", mnemonic mark included; a separator
        // without a name gives " -".
        items << action->objectName() +
                     (action->isSeparator() ? QStringLiteral(" -") : QLatin1Char(' ') + action->text());
    }
    return items;
}

// Dialogs parented to the main window are found as its children; the loop over top-level widgets
// is for those without that parent. Visibility is not checked, so a hidden window is returned too.
QWidget* findWindow(const QString& name) {
    settle();
    if (mainfrm* window = theMainWindow()) {
        if (window->objectName() == name) {
            return window;
        }
        if (auto* found = window->findChild<QWidget*>(name)) {
            return found;
        }
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == name) {
            return top;
        }
    }
    return nullptr;
}

bool click(QWidget* window, const QString& name) {
    auto* button = control<QAbstractButton>(window, name);
    if (button == nullptr) {
        complain(QStringLiteral("no button named %1").arg(name));
        return false;
    }
    // isVisibleTo() asks whether the button would show if the window did, so a window that is not
    // on screen can still be clicked in.
    if (!button->isEnabled() || !button->isVisibleTo(window)) {
        complain(QStringLiteral("button %1 cannot be clicked (disabled or hidden)").arg(name));
        return false;
    }
    // click() alone does not move the focus as a mouse click on a button usually does. If the
    // click closes the window, settle() may delete it, so the caller must look it up again before
    // using its pointer.
    button->setFocus();
    button->click();
    settle();
    return true;
}

bool type(QWidget* window, const QString& name, const QString& text) {
    // An editable combo box is typed into through its inner line edit, which gets the keys
    // directly.
    QLineEdit* box = control<QLineEdit>(window, name);
    if (box == nullptr) {
        if (auto* combo = control<QComboBox>(window, name); combo != nullptr && combo->isEditable()) {
            box = combo->lineEdit();
        }
    }
    if (box == nullptr) {
        complain(QStringLiteral("no text box named %1").arg(name));
        return false;
    }
    if (!box->isEnabled() || box->isReadOnly()) {
        complain(QStringLiteral("text box %1 is locked or disabled").arg(name));
        return false;
    }
    box->setFocus();
    // Clearing comes before the keys, so an empty text simply leaves the box empty.
    box->selectAll();
    box->del();
    // One key per character; characters outside the BMP arrive as one key with both surrogates.
    for (int i = 0; i < text.size(); ++i) {
        // For a character such as U+20000 at position 0, length is 2, the key holds both halves,
        // and i moves on to 2. A high surrogate at the very end is sent alone.
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString key = text.mid(i, length);
        // The key code is 0 because the line edit inserts the event's text. Characters refused by
        // a maximum length or validator are dropped and the result is still true, so read the box
        // back to see what was accepted.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QCoreApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, key);
        QCoreApplication::sendEvent(box, &release);
        i += length - 1;
    }
    return true;
}

bool choose(QWidget* window, const QString& name, const QString& item) {
    auto* combo = control<QComboBox>(window, name);
    if (combo == nullptr) {
        complain(QStringLiteral("no drop-down list named %1").arg(name));
        return false;
    }
    if (!combo->isEnabled()) {
        complain(QStringLiteral("drop-down list %1 is disabled").arg(name));
        return false;
    }
    const int index = combo->findText(item, Qt::MatchExactly);
    if (index < 0) {
        complain(QStringLiteral("drop-down list %1 has no item %2").arg(name, item));
        return false;
    }
    combo->setFocus();
    combo->setCurrentIndex(index);
    // setCurrentIndex() does not emit the activated signals, which Qt keeps for user choices, and
    // emits no index change when the item is already current. Emitting them here makes a repeated
    // choice count as well.
    Q_EMIT combo->activated(index);
    Q_EMIT combo->textActivated(combo->itemText(index));
    settle();
    return true;
}

// Only descendants of the window are searched, not the window itself. A null window or unknown
// name gives an empty string without complaint, the same as an empty control.
QString text(QWidget* window, const QString& name) {
    QObject* found = window == nullptr ? nullptr : window->findChild<QObject*>(name);
    if (auto* box = qobject_cast<QLineEdit*>(found)) {
        return box->text();
    }
    if (auto* label = qobject_cast<QLabel*>(found)) {
        return label->text();
    }
    if (auto* combo = qobject_cast<QComboBox*>(found)) {
        return combo->currentText();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(found)) {
        return button->text();
    }
    if (auto* edit = qobject_cast<QTextEdit*>(found)) {
        return edit->toPlainText();
    }
    // Has to stay the last cast: the classes above are widgets too and would otherwise yield their
    // window title.
    if (auto* widget = qobject_cast<QWidget*>(found)) {
        return widget->windowTitle();
    }
    return {};
}

QString focusedControl(QWidget* window) {
    if (window == nullptr) {
        return {};
    }
    // The top-level window remembers its focus widget even while inactive, whereas the
    // application-wide focus widget would be null then.
    QWidget* focus = window->window()->focusWidget();
    if (focus == nullptr) {
        return {};
    }
    // The line edit inside an editable combo box stands for the box.
    if (qobject_cast<QComboBox*>(focus->parentWidget()) != nullptr && focus->objectName().isEmpty()) {
        return focus->parentWidget()->objectName();
    }
    return focus->objectName();
}

// Reads the model and not the painted view, so rows scrolled out of sight and hidden columns are
// included. A missing grid and an empty one both return no rows; only the missing one is reported
// on stderr.
QList<QStringList> gridRows(QWidget* window, const QString& name) {
    auto* view = control<QAbstractItemView>(window, name);
    QList<QStringList> rows;
    if (view == nullptr || view->model() == nullptr) {
        complain(QStringLiteral("no grid named %1").arg(name));
        return rows;
    }
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            cells << model->index(row, column).data().toString();
        }
        rows << cells;
    }
    return rows;
}

QString statusText() {
    mainfrm* window = theMainWindow();
    return window == nullptr ? QString() : window->statusText();
}

}  // namespace huji::test
