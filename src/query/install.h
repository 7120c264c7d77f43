#pragma once

namespace huji::query {

// Registers this subsystem's screens with the main window's menu entries and toolbar buttons.
void install();

}  // namespace huji::query
