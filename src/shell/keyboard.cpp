#include "shell/keyboard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include "shell/accesskeys.h"
#include "shell/confirmationdialog.h"
#include "shell/mainfrm.h"

namespace huji::keyboard {

namespace {

const char* const kEnterButton = "hujiEnterButton";
const char* const kEnterConfirms = "hujiEnterConfirms";

// The window's cancel or close button, by its caption.
const QStringList kCancelCaptions = {QStringLiteral("取消"), QStringLiteral("关闭"), QStringLiteral("退出")};
// A window's main action, the first of these that it shows and allows. Buttons that only ask a
// confirmation first (迁出此户, 注销) are among them; one that changes the register at once is not.
const QStringList kDefaultCaptions = {
    QStringLiteral("确定"),     QStringLiteral("进入"),     QStringLiteral("查询"),     QStringLiteral("下一步"),
    QStringLiteral("创建新户"), QStringLiteral("添加人口"), QStringLiteral("迁入人口"), QStringLiteral("修改"),
    QStringLiteral("打印"),     QStringLiteral("备份"),     QStringLiteral("迁出此户"), QStringLiteral("迁出此人"),
    QStringLiteral("注销")};

QWidget* mainWindow() {
    return theMainWindow();
}

// A window whose keys the rules answer: the login keeps its own, and Qt's dialogs (message boxes, file and
// printer dialogs, the history) already answer Enter and Escape themselves.
bool answersEnterAndEscape(const QWidget* window) {
    return window != nullptr && qobject_cast<const QDialog*>(window) == nullptr &&
           window->objectName() != QLatin1String("frmdl");
}

// The widget a key is meant for: the one with the focus when it is in the receiver's window.
QWidget* keyTarget(QObject* receiver) {
    auto* widget = qobject_cast<QWidget*>(receiver);
    QWidget* focus = QApplication::focusWidget();
    if (widget != nullptr && focus != nullptr && keyWindow(focus) == keyWindow(widget)) {
        return focus;
    }
    return widget;
}

bool takesEnterItself(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTextEdit*>(w) ||
            qobject_cast<const QPlainTextEdit*>(w)) {
            return true;
        }
    }
    return false;
}

bool hasCloseControl(const QWidget* window) {
    const Qt::WindowFlags flags = window->windowFlags();
    if (flags & Qt::FramelessWindowHint) {
        return false;
    }
    return !(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint);
}

QChar altLetter(const QKeyEvent* event) {
    if (event->modifiers() != Qt::AltModifier) {
        return {};
    }
    return keyOf(QKeySequence(event->key()));
}

// Whether `window` is `owner` or one of its windows (a parent further up may be another window).
bool belongsTo(const QWidget* window, const QWidget* owner) {
    for (const QWidget* up = window; up != nullptr; up = up->parentWidget()) {
        if (up == owner) {
            return true;
        }
    }
    return false;
}

bool blockedBy(const QWidget* window, const QWidget* modal) {
    if (belongsTo(window, modal)) {
        return false;
    }
    return modal->windowModality() == Qt::ApplicationModal || belongsTo(modal, window);
}

// The shown window the window system keeps in front of `window`, the front-most of a chain of them
// that still answers.
QWidget* transientInFront(const QWidget* window) {
    const QWindow* behind = window->windowHandle();
    if (behind == nullptr) {
        return nullptr;
    }
    for (QWidget* candidate : QApplication::topLevelWidgets()) {
        const QWindow* handle = candidate->windowHandle();
        if (candidate == window || !candidate->isVisible() || handle == nullptr ||
            handle->transientParent() != behind) {
            continue;
        }
        if (candidate->isEnabled()) {
            return candidate;
        }
        if (QWidget* further = transientInFront(candidate)) {
            return further;
        }
    }
    return nullptr;
}

// The window that answers for `window` while it waits: the modal window it is blocked by, or the dialog
// in front of it while it is greyed; null when it answers itself.
QWidget* answeringFor(const QWidget* window) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->isVisible() && blockedBy(window, modal)) {
        return modal;
    }
    return window->isEnabled() ? nullptr : transientInFront(window);
}

class KeyboardRules : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
                dressShownWindow(watched);
                return false;
            case QEvent::WindowActivate:
                handBackTheKeyboard(watched);
                return false;
            case QEvent::ShortcutOverride:
                return overridesShortcut(watched, static_cast<QKeyEvent*>(event));
            case QEvent::KeyPress:
                return pressed(watched, static_cast<QKeyEvent*>(event));
            default:
                return false;
        }
    }

  private:
    static void dressShownWindow(QObject* watched) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && keyWindow(widget) == widget) {
            assignKeys(widget);
        }
    }

    // A click on a window that waits for a dialog gives it the keyboard, where no key reaches anyone: the
    // dialog takes it back, so that Enter and Escape answer it as before the click.
    static void handBackTheKeyboard(QObject* watched) {
        auto* window = qobject_cast<QWidget*>(watched);
        if (window == nullptr || !window->isWindow() ||
            (window->windowType() != Qt::Window && window->windowType() != Qt::Dialog)) {
            return;
        }
        QWidget* front = answeringFor(window);
        if (front == nullptr) {
            return;
        }
        // After the window system has finished the activation it is answering.
        QTimer::singleShot(0, front, [front] {
            front->raise();
            front->activateWindow();
        });
    }

    // A screen's own key comes before a shortcut of the same key elsewhere in the main window.
    static bool overridesShortcut(QObject* watched, QKeyEvent* event) {
        const QChar letter = altLetter(event);
        QWidget* window = keyWindow(keyTarget(watched));
        if (letter.isNull() || window == nullptr || usableButtonWithKey(window, letter) == nullptr) {
            return false;
        }
        event->accept();
        return true;
    }

    static bool pressed(QObject* watched, QKeyEvent* event) {
        QWidget* target = keyTarget(watched);
        QWidget* window = keyWindow(target);
        if (window == nullptr) {
            return false;
        }
        const QChar letter = altLetter(event);
        if (!letter.isNull()) {
            return press(usableButtonWithKey(window, letter));
        }
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (!plain || !answersEnterAndEscape(window)) {
            return false;
        }
        if (event->key() == Qt::Key_Escape) {
            return escape(window);
        }
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !takesEnterItself(target)) {
            return press(defaultButton(window, target));
        }
        return false;
    }

    static bool press(QAbstractButton* button) {
        if (button == nullptr) {
            return false;
        }
        button->click();
        return true;
    }

    static bool escape(QWidget* window) {
        if (press(cancelButton(window))) {
            return true;
        }
        // A window of its own with no cancel button (a report's preview) closes as its close control would.
        if (window->isWindow() && window != mainWindow() && window->windowType() == Qt::Window &&
            hasCloseControl(window)) {
            window->close();
            return true;
        }
        return false;
    }
};

}  // namespace

void install() {
    static QPointer<KeyboardRules> rules;
    if (rules || qApp == nullptr) {
        return;
    }
    rules = new KeyboardRules(qApp);
    qApp->installEventFilter(rules);
    installAccessKeyStyle();
}

QAbstractButton* defaultButton(QWidget* window, QWidget* from) {
    if (auto* focused = qobject_cast<QPushButton*>(from); focused != nullptr && keyWindow(focused) == window) {
        return usable(focused) ? focused : nullptr;
    }
    if (from != nullptr) {
        auto* named = qobject_cast<QAbstractButton*>(from->property(kEnterButton).value<QObject*>());
        if (usable(named)) {
            return named;
        }
    }
    if (qobject_cast<ConfirmationDialog*>(window) != nullptr) {
        return window->property(kEnterConfirms).toBool() ? usableButtonCaptioned(window, QStringLiteral("确定"))
                                                         : cancelButton(window);
    }
    for (const QString& caption : kDefaultCaptions) {
        if (QAbstractButton* button = usableButtonCaptioned(window, caption)) {
            return button;
        }
    }
    return nullptr;
}

QAbstractButton* cancelButton(QWidget* window) {
    for (const QString& caption : kCancelCaptions) {
        if (QAbstractButton* button = usableButtonCaptioned(window, caption)) {
            return button;
        }
    }
    return nullptr;
}

void pressOnEnter(std::initializer_list<QLineEdit*> boxes, QAbstractButton* button) {
    install();
    for (QLineEdit* box : boxes) {
        box->setProperty(kEnterButton, QVariant::fromValue(static_cast<QObject*>(button)));
    }
}

void letEnterConfirm(QWidget* dialog) {
    dialog->setProperty(kEnterConfirms, true);
}

void focusDefaultButton(QWidget* dialog) {
    if (QAbstractButton* button = defaultButton(dialog)) {
        button->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace huji::keyboard
