#pragma once

#include <QChar>
#include <QString>

class QAbstractButton;
class QKeySequence;
class QWidget;

// The buttons' access keys: which letter each button of a window gets, and the style that shows it after the
// caption. The keyboard's rules find buttons by these keys and by their captions.
namespace huji::keyboard {

// The access key of a button: the letter after "&" in its caption, or the one given to it; null when none.
QChar accessKey(const QAbstractButton* button);
// The window (a working screen or a top-level window) whose keys a widget answers to.
QWidget* keyWindow(QWidget* widget);
// The letter or digit of a key sequence's first key; null for any other key.
QChar keyOf(const QKeySequence& sequence);
// Shown and enabled.
bool usable(const QAbstractButton* button);
// Gives every button of the window that has none a key; keys already given stay.
void assignKeys(QWidget* window);
QAbstractButton* usableButtonWithKey(QWidget* window, QChar key);
// The caption compared without its access key.
QAbstractButton* usableButtonCaptioned(QWidget* window, const QString& caption);
void installAccessKeyStyle();

}  // namespace huji::keyboard
