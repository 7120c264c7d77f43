#pragma once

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

// Shows a confirmation dialog as a separate top-level window, centred on the screen, with a fixed
// border and without window buttons. The dialog is deleted when it is discarded.
void showDialog(QWidget* dialog);
void discardDialog(QWidget* dialog);
// Centres a top-level window on the screen.
void centreOnScreen(QWidget* window);

}  // namespace huji
