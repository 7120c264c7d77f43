#include "shell/screens.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <map>
#include <utility>

#include "shell/keyboard.h"
#include "shell/mainmenus.h"

namespace huji {

namespace {
// A working screen is left only through its own buttons: the frame refuses the window system's ways
// of closing it (its menu, Ctrl+F4). Discarding a screen deletes the frame without closing it.
class ScreenFrame : public QMdiSubWindow {
  public:
    ScreenFrame() : QMdiSubWindow(nullptr, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
        setSystemMenu(nullptr);
    }

  protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// As a form's first control does when it opens: the screen's focus proxy, or else the first control in
// its tab order takes the focus, never the screen itself, which takes no typing.
void focusFirstControl(QWidget* screen) {
    if (screen->focusProxy() == nullptr) {
        for (QWidget* next = screen->nextInFocusChain(); next != nullptr && next != screen;
             next = next->nextInFocusChain()) {
            if (screen->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled() &&
                next->isVisibleTo(screen)) {
                next->setFocus();
                return;
            }
        }
    }
    screen->setFocus();
}
}  // namespace

QMdiSubWindow* showScreen(QWidget* screen) {
    keyboard::install();
    // Screens are laid out at fixed positions: their designed size is their size.
    const QSize designed = screen->layout() != nullptr ? screen->sizeHint().expandedTo(screen->size()) : screen->size();
    screen->setFixedSize(designed);
    auto* frame = new ScreenFrame();
    frame->setWidget(screen);
    mainMenus().workspace()->addSubWindow(frame);
    frame->setWindowTitle(screen->windowTitle());
    QObject::connect(screen, &QWidget::windowTitleChanged, frame, &QWidget::setWindowTitle);
    frame->adjustSize();
    frame->setFixedSize(frame->size());
    frame->show();
    screen->show();
    focusFirstControl(screen);
    return frame;
}

QMdiSubWindow* showMaximisedScreen(QWidget* screen) {
    QMdiSubWindow* frame = showScreen(screen);
    // showScreen fixes a screen to its designed size; a maximised one follows the working area instead.
    for (QWidget* widget : {static_cast<QWidget*>(frame), screen}) {
        widget->setMinimumSize(0, 0);
        widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    frame->showMaximized();
    return frame;
}

namespace {
QMdiSubWindow* frameOf(QWidget* screen) {
    return qobject_cast<QMdiSubWindow*>(screen->parentWidget());
}
}  // namespace

void discardScreen(QWidget* screen) {
    // Deleted only once its handler returns: till then a look-up by name must find the screen taking its place.
    screen->setObjectName(QString());
    if (QMdiSubWindow* frame = frameOf(screen)) {
        frame->hide();
        mainMenus().workspace()->removeSubWindow(frame);
        frame->deleteLater();
        return;
    }
    screen->hide();
    screen->deleteLater();
}

void replaceWithRecord(QWidget* verification, QWidget* record) {
    discardScreen(verification);
    showMaximisedScreen(record);
}

void leaveToIdle(QWidget* screen) {
    discardScreen(screen);
    mainMenus().RestoreMainMenus();
}

namespace {
std::map<RecordKind, RecordOpener>& recordOpeners() {
    static std::map<RecordKind, RecordOpener> openers;
    return openers;
}
}  // namespace

void registerRecordOpener(RecordKind kind, RecordOpener opener) {
    recordOpeners()[kind] = std::move(opener);
}

bool openRecord(RecordKind kind, QWidget* from, const QString& key) {
    const auto opener = recordOpeners().find(kind);
    if (opener == recordOpeners().end()) {
        return false;
    }
    opener->second(from, key);
    return true;
}

void pressOnEnter(std::initializer_list<QLineEdit*> boxes, QAbstractButton* button) {
    keyboard::pressOnEnter(boxes, button);
}

void leaveAfterChange(QWidget* screen) {
    discardScreen(screen);
    mainMenus().ReenableMainMenus();
}

void hideScreen(QWidget* screen) {
    if (QMdiSubWindow* frame = frameOf(screen)) {
        frame->hide();
        return;
    }
    screen->hide();
}

void unhideScreen(QWidget* screen) {
    if (QMdiSubWindow* frame = frameOf(screen)) {
        frame->show();
        frame->raise();
    }
    screen->show();
}

void centreOnScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

namespace {
// A dialog waits for one of its own buttons; closing it otherwise (Alt+F4) would leave the main window
// disabled with nothing left to answer. Discarding a dialog deletes it without closing it.
class CloseRefusal : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};
}  // namespace

void keepInFrontOf(QWidget* window, QWidget* opener) {
    QWidget* over = opener != nullptr ? opener->window() : nullptr;
    if (over == nullptr || over == window || !over->isVisible()) {
        over = hasMainMenus() ? mainMenus().window() : nullptr;
    }
    if (over == nullptr || over == window) {
        return;
    }
    // Only the window system's link: a Qt parent would be disabled with the main window it waits beside.
    window->winId();
    over->winId();
    window->windowHandle()->setTransientParent(over->windowHandle());
}

void showDialog(QWidget* dialog, QWidget* opener) {
    keyboard::install();
    dialog->installEventFilter(new CloseRefusal(dialog));
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->adjustSize();
    dialog->setFixedSize(dialog->size());
    centreOnScreen(dialog);
    keepInFrontOf(dialog, opener);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    keyboard::focusDefaultButton(dialog);
}

void discardDialog(QWidget* dialog) {
    dialog->setObjectName(QString());
    dialog->hide();
    dialog->deleteLater();
}

}  // namespace huji
