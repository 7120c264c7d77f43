#include "shell/accesskeys.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionButton>

#include "shell/mainfrm.h"

namespace huji::keyboard {

namespace {

const char* const kAccessKey = "hujiAccessKey";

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

// The caption without its access key: "关闭(&C)" and "关闭" alike read "关闭".
QString bareCaption(const QAbstractButton* button) {
    static const QRegularExpression keySuffix(QStringLiteral("\\(&.\\)$"));
    QString caption = button->text();
    caption.remove(keySuffix);
    caption.remove(QLatin1Char('&'));
    return caption.trimmed();
}

// A caption that names something: symbols such as "|<" get no key.
bool takesKey(const QAbstractButton* button) {
    const QString caption = bareCaption(button);
    return std::any_of(caption.begin(), caption.end(), [](QChar c) { return c.isLetter(); });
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

}  // namespace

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

bool usable(const QAbstractButton* button) {
    return button != nullptr && button->isVisible() && button->isEnabled();
}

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

QChar accessKey(const QAbstractButton* button) {
    const QChar written = keyOf(QKeySequence::mnemonic(button->text()));
    if (!written.isNull()) {
        return written;
    }
    const QString given = button->property(kAccessKey).toString();
    return given.isEmpty() ? QChar() : given.front();
}

// The buttons' access keys are painted by this style from now on.
void installAccessKeyStyle() {
    QApplication::setStyle(new AccessKeyStyle(QApplication::style()->name()));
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

}  // namespace huji::keyboard
