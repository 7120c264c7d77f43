#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QLineEdit;
class QWidget;
class QMdiSubWindow;

namespace huji {

// Shows a working screen as a child window of the main window, without a close control of its own.
// The screen is deleted when it is discarded.
QMdiSubWindow* showScreen(QWidget* screen);
// Shows a working screen filling the main window's working area, without a close control.
QMdiSubWindow* showMaximisedScreen(QWidget* screen);
// Hides the screen at once and deletes it once its handler has returned.
void discardScreen(QWidget* screen);
// Hides a screen that stays loaded (shown again later with its entries).
void hideScreen(QWidget* screen);
// Shows a hidden screen again.
void unhideScreen(QWidget* screen);

// A verification screen gives way to the record screen it has filled; the menus stay locked.
void replaceWithRecord(QWidget* verification, QWidget* record);

// Leaves a working screen for the idle main window: discarded, menus restored, status "<就绪>".
void leaveToIdle(QWidget* screen);
// Leaves a working screen after a successful change (or a record that has moved out): discarded,
// menus enabled again, the status text of the entry that opened it kept.
void leaveAfterChange(QWidget* screen);

// Record screens that one subsystem opens for another: a list opens the record of the row chosen.
enum class RecordKind { Household, Person };
// Opens the record screen of the household number or identity card number in place of the working screen
// `from`, as its verification screen would (menus locked, the status text of its menu entry); a record
// that is gone is told to the operator and `from` stays.
using RecordOpener = std::function<void(QWidget* from, const QString& key)>;
void registerRecordOpener(RecordKind kind, RecordOpener opener);
// False when no subsystem opens records of that kind.
bool openRecord(RecordKind kind, QWidget* from, const QString& key);

// Enter in any of the boxes presses the screen's main button, as a click on it would, so that the
// operator need not Tab there first.
void pressOnEnter(std::initializer_list<QLineEdit*> boxes, QAbstractButton* button);

// Shows a confirmation dialog as a separate top-level window, centred on the screen, with a fixed
// border and without window buttons, kept in front of its opener's window (the main window when none
// is named), whatever is clicked there. The focus is on its default button. The dialog is deleted when
// it is discarded.
void showDialog(QWidget* dialog, QWidget* opener = nullptr);
void discardDialog(QWidget* dialog);
// Keeps a top-level window in front of its opener's window, or of the main window when the opener has none shown.
void keepInFrontOf(QWidget* window, QWidget* opener);
// Centres a top-level window on the screen.
void centreOnScreen(QWidget* window);

}  // namespace huji
