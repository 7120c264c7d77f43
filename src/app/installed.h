#pragma once

class QWidget;

namespace huji::app {

// What an installed program owes the desktop and the workstation's other operators: the icon and the
// menu entry its windows belong to, and, when the register is the machine's shared one, files made
// there that stay writable by the group owning that folder.
void settleOnTheWorkstation();
// When the register is the machine's shared one, files made from now on are readable and writable by
// the group owning that folder and closed to everyone else.
void shareNewFilesWithTheGroup();

// When the register is not the one beside the program, names the file opened, so that an operator
// who expected another register notices at once.
void tellWhichRegisterOpened(QWidget* parent);

}  // namespace huji::app
