#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QString>
#include <QStringList>
#include <QWidget>

// Driving the program as an operator does: choose a menu entry by its name, type into a box,
// choose a list item, click a button. Each returns false (and says why on stderr) when the
// operator could not do it, for example because the entry is disabled.
namespace huji::test {

// Deletes what screens and dialogs discarded, so that searches see only live windows.
void settle();

// A menu entry, menu title or toolbar button of the main window by its name.
bool triggerAction(const QString& name);
// For top-level menus ("guanli") the menu title; for entries and toolbar buttons the action.
bool actionEnabled(const QString& name);
// Opens a top-level menu as a click on its title would (its status text is set then), and closes it.
bool openMenu(const QString& name);
// What a menu of the main window ("guanli", "chalist"; "" for the menu bar) shows, one line an item:
// "name caption", or "name -" for a separator.
QStringList menuItems(const QString& menu);

// A live window (a working screen inside the main window, or a top-level dialog) by its name.
QWidget* findWindow(const QString& name);
template <typename T = QWidget>
T* screen(const QString& name) {
    return qobject_cast<T*>(findWindow(name));
}

template <typename T = QWidget>
T* control(QWidget* window, const QString& name) {
    return window == nullptr ? nullptr : window->findChild<T*>(name);
}

bool click(QWidget* window, const QString& name);
// Replaces the text of a line edit or editable combo box as typed keys would (maximum length applies).
bool type(QWidget* window, const QString& name, const QString& text);
// Chooses an item of a drop-down list as the operator would.
bool choose(QWidget* window, const QString& name, const QString& item);
QString text(QWidget* window, const QString& name);
// The name of the control that holds (or will hold, once the window is active) the keyboard focus.
QString focusedControl(QWidget* window);

// Every row a grid shows, each cell's text in column order.
QList<QStringList> gridRows(QWidget* window, const QString& name = QStringLiteral("DataGrid1"));

// The main window's status text.
QString statusText();

}  // namespace huji::test
