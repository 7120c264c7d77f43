#pragma once

class QWidget;

namespace huji::output {

// Shows a screen as a child window filling the main window's workspace, without a close control.
void showOutputScreen(QWidget* screen);

}  // namespace huji::output
