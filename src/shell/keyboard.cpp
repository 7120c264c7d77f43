#include "shell/keyboard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include "shell/confirmationdialog.h"
#include "shell/mainfrm.h"

namespace huji::keyboard {

namespace {

const char* const kAccessKey = "hujiAccessKey";
const char* const kEnterButton = "hujiEnterButton";
const char* const kEnterConfirms = "hujiEnterConfirms";

// The letters the program's own captions take first: the English word's initial where Chinese software
// has it (确定(O), 关闭(X)), else the pinyin's. The menus' title keys are never taken, whatever is listed.
const QList<std::pair<QString, QString>> kPreferredKeys = {
    {QStringLiteral("确定"), QStringLiteral("O")},     {QStringLiteral("取消"), QStringLiteral("Q")},
    {QStringLiteral("关闭"), QStringLiteral("X")},     {QStringLiteral("退出"), QStringLiteral("X")},
    {QStringLiteral("进入"), QStringLiteral("E")},     {QStringLiteral("查询"), QStringLiteral("F")},
    {QStringLiteral("重置"), QStringLiteral("R")},     {QStringLiteral("修改"), QStringLiteral("E")},
    {QStringLiteral("下一步"), QStringLiteral("N")},   {QStringLiteral("上一步"), QStringLiteral("B")},
    {QStringLiteral("创建新户"), QStringLiteral("N")}, {QStringLiteral("添加人口"), QStringLiteral("P")},
    {QStringLiteral("迁入人口"), QStringLiteral("I")}, {QStringLiteral("迁出此户"), QStringLiteral("O")},
    {QStringLiteral("迁出此人"), QStringLiteral("O")}, {QStringLiteral("注销"), QStringLiteral("Z")},
    {QStringLiteral("打印"), QStringLiteral("P")},     {QStringLiteral("历史记录"), QStringLiteral("H")},
    {QStringLiteral("备份"), QStringLiteral("B")},     {QStringLiteral("恢复"), QStringLiteral("R")},
    {QStringLiteral("选择"), QStringLiteral("L")},     {QStringLiteral("导出"), QStringLiteral("E")},
    {QStringLiteral("保存图表"), QStringLiteral("V")}, {QStringLiteral("是"), QStringLiteral("Y")},
    {QStringLiteral("否"), QStringLiteral("N")},
};
// For a caption whose own letters are taken, or that has none.
const QString kSpareKeys = QStringLiteral("KJLGTUWYVIPNBRHEFOZ123456789");

// The window's cancel or close button, by its caption.
const QStringList kCancelCaptions = {QStringLiteral("取消"), QStringLiteral("关闭"), QStringLiteral("退出")};
// A window's main action, the first of these that it shows and allows. Buttons that only ask a
// confirmation first (迁出此户, 注销) are among them; one that changes the register at once is not.
const QStringList kDefaultCaptions = {
    QStringLiteral("确定"),     QStringLiteral("进入"),     QStringLiteral("查询"),     QStringLiteral("下一步"),
    QStringLiteral("创建新户"), QStringLiteral("添加人口"), QStringLiteral("迁入人口"), QStringLiteral("修改"),
    QStringLiteral("打印"),     QStringLiteral("备份"),     QStringLiteral("迁出此户"), QStringLiteral("迁出此人"),
    QStringLiteral("注销")};

// The caption without its access key: "关闭(&C)" and "关闭" alike read "关闭".
QString bareCaption(const QAbstractButton* button) {
    static const QRegularExpression keySuffix(QStringLiteral("\\(&.\\)$"));
    QString caption = button->text();
    caption.remove(keySuffix);
    caption.remove(QLatin1Char('&'));
    return caption.trimmed();
}

QChar keyOf(const QKeySequence& sequence) {
    if (sequence.isEmpty()) {
        return {};
    }
    const int key = sequence[0].key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return QChar(key);
    }
    return {};
}

// A caption that names something: symbols such as "|<" get no key.
bool takesKey(const QAbstractButton* button) {
    const QString caption = bareCaption(button);
    return std::any_of(caption.begin(), caption.end(), [](QChar c) { return c.isLetter(); });
}

bool usable(const QAbstractButton* button) {
    return button != nullptr && button->isVisible() && button->isEnabled();
}

QWidget* mainWindow() {
    return theMainWindow();
}

// The keys of the main window's menu titles: a button that shared one would lose it to the menu.
QSet<QChar> menuKeys() {
    QSet<QChar> keys;
    if (mainfrm* window = theMainWindow()) {
        for (const QAction* title : window->menuBar()->actions()) {
            const QChar key = keyOf(QKeySequence::mnemonic(title->text()));
            if (!key.isNull()) {
                keys.insert(key);
            }
        }
    }
    return keys;
}

QList<QPushButton*> buttonsOf(QWidget* window) {
    QList<QPushButton*> buttons;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (keyWindow(button) == window && takesKey(button)) {
            buttons << button;
        }
    }
    return buttons;
}

// Buttons with one caption at one place stand in for each other (only one of them is shown at a time)
// and share their key; every other button has a key of its own.
bool alternatives(const QPushButton* a, const QPushButton* b) {
    return a->parentWidget() == b->parentWidget() && a->geometry() == b->geometry() && bareCaption(a) == bareCaption(b);
}

// A caption's own Latin letters ("导出 PDF"), then the letter listed for it.
QString preferredKeys(const QString& caption) {
    QString keys;
    for (QChar c : caption) {
        if (c.isLetter() && c.toLatin1() != 0) {
            keys += c.toUpper();
        }
    }
    for (const auto& [known, listed] : kPreferredKeys) {
        if (caption == known) {
            keys += listed;
        }
    }
    return keys;
}

void giveKey(QList<QPushButton*>& group, QSet<QChar>& taken, const QString& candidates) {
    for (QChar key : candidates) {
        if (!taken.contains(key)) {
            taken.insert(key);
            for (QPushButton* button : group) {
                button->setProperty(kAccessKey, QString(key));
                button->updateGeometry();
                button->update();
            }
            group.clear();
            return;
        }
    }
}

// Gives every button of the window that has none a key; keys already given stay.
void assignKeys(QWidget* window) {
    const QList<QPushButton*> buttons = buttonsOf(window);
    QSet<QChar> taken = menuKeys();
    for (const QPushButton* button : buttons) {
        const QChar key = accessKey(button);
        if (!key.isNull()) {
            taken.insert(key);
        }
    }
    QList<QList<QPushButton*>> waiting;
    for (QPushButton* button : buttons) {
        if (!accessKey(button).isNull()) {
            continue;
        }
        const auto alternative = std::find_if(buttons.begin(), buttons.end(), [button](const QPushButton* other) {
            return other != button && alternatives(button, other) && !accessKey(other).isNull();
        });
        if (alternative != buttons.end()) {
            button->setProperty(kAccessKey, QString(accessKey(*alternative)));
            continue;
        }
        const auto group = std::find_if(waiting.begin(), waiting.end(), [button](const QList<QPushButton*>& g) {
            return alternatives(g.first(), button);
        });
        if (group != waiting.end()) {
            *group << button;
        } else {
            waiting.append({button});
        }
    }
    // The listed letters first for all, so that a caption's own letter is not taken by another's spare one.
    for (QList<QPushButton*>& group : waiting) {
        giveKey(group, taken, preferredKeys(bareCaption(group.first())));
    }
    for (QList<QPushButton*>& group : waiting) {
        if (!group.isEmpty()) {
            giveKey(group, taken, kSpareKeys);
        }
    }
}

QAbstractButton* usableButtonWithKey(QWidget* window, QChar key) {
    for (QPushButton* button : buttonsOf(window)) {
        if (accessKey(button) == key && usable(button)) {
            return button;
        }
    }
    return nullptr;
}

QAbstractButton* usableButtonCaptioned(QWidget* window, const QString& caption) {
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (keyWindow(button) == window && bareCaption(button) == caption && usable(button)) {
            return button;
        }
    }
    return nullptr;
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

// Paints each button's given key after its caption, "确定(O)" as a caption written "确定(&O)" would be,
// while the caption itself stays as the screen gave it.
class AccessKeyStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* buttonOption = qstyleoption_cast<const QStyleOptionButton*>(option);
        const QString shown = givenKey(widget);
        if (element == CE_PushButtonLabel && buttonOption != nullptr && !shown.isEmpty()) {
            QStyleOptionButton withKey(*buttonOption);
            withKey.text += QStringLiteral("(&%1)").arg(shown);
            QProxyStyle::drawControl(element, &withKey, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        const QString shown = givenKey(widget);
        if (type == CT_PushButton && option != nullptr && !shown.isEmpty()) {
            result.rwidth() += option->fontMetrics.horizontalAdvance(QStringLiteral("(%1)").arg(shown));
        }
        return result;
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // The key is shown at all times, not only while Alt is held: the operator reads it before pressing.
        if (hint == SH_UnderlineShortcut) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

  private:
    static QString givenKey(const QWidget* widget) {
        return widget != nullptr ? widget->property(kAccessKey).toString() : QString();
    }
};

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
    QApplication::setStyle(new AccessKeyStyle(QApplication::style()->name()));
}

QChar accessKey(const QAbstractButton* button) {
    const QChar written = keyOf(QKeySequence::mnemonic(button->text()));
    if (!written.isNull()) {
        return written;
    }
    const QString given = button->property(kAccessKey).toString();
    return given.isEmpty() ? QChar() : given.front();
}

QWidget* keyWindow(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(w->parentWidget()) != nullptr) {
            return w;
        }
        if (w->isWindow()) {
            if (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog) {
                return nullptr;
            }
            // Outside a screen the main window passes its keys to the screen that is open.
            mainfrm* main = theMainWindow();
            if (w == main && main->workspace()->currentSubWindow() != nullptr) {
                return main->workspace()->currentSubWindow()->widget();
            }
            return w;
        }
    }
    return nullptr;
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
