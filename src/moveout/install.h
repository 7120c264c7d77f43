#pragma once

namespace huji::moveout {

// Registers this subsystem's menu entries (and so the toolbar buttons that run them) with the main window.
void install();

}  // namespace huji::moveout
