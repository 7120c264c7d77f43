#pragma once

namespace huji::moveout {

// Registers this subsystem's screens with the main window's menu entries and toolbar buttons.
void install();

}  // namespace huji::moveout
