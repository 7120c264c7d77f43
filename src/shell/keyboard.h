#pragma once

#include <QChar>
#include <initializer_list>

#include "shell/accesskeys.h"

class QAbstractButton;
class QLineEdit;
class QWidget;

// The keyboard in every window the program shows, working screens and dialogs alike:
// - each button has an access key (Alt and a letter, shown after its caption as "确定(O)"), none of them
//   a key of the main window's menu titles, so that a screen's key is never taken by a menu;
// - Escape presses the window's cancel or close button (a window of its own with neither is closed);
// - Enter presses the button that has the focus, or else the window's default button: the one a box
//   names (pressOnEnter), or the window's main action.
// - a click on a window that waits for a dialog (greyed, or blocked by a modal one) hands the keyboard back
//   to that dialog, which the window system raises again.
// The login is left alone: neither of its buttons reacts to Enter or Escape by itself.
namespace huji::keyboard {

// Puts the keyboard rules in place for the whole program; once is enough, again is harmless.
void install();

// The button Enter presses in `window` when the focus is on `from`, and the one Escape presses; null when none.
QAbstractButton* defaultButton(QWidget* window, QWidget* from = nullptr);
QAbstractButton* cancelButton(QWidget* window);

// Enter in any of the boxes presses `button`.
void pressOnEnter(std::initializer_list<QLineEdit*> boxes, QAbstractButton* button);
// A question whose "确定" a wrong Enter cannot make harmful: Enter and the first focus go to "确定"; on every
// other confirmation they go to "取消".
void letEnterConfirm(QWidget* dialog);
// Gives the focus to the dialog's default button, where a wrong Enter does least harm.
void focusDefaultButton(QWidget* dialog);

}  // namespace huji::keyboard
