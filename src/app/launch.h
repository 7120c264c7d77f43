#pragma once

namespace huji {

// Checks the register beside the program (creating it on the first start), wires every menu entry
// to its screen and shows the login dialog. False when the program cannot go on; the operator has
// been told why.
bool launch();

// Registers the screens of every subsystem with the main window's entries.
void installScreens();

}  // namespace huji
