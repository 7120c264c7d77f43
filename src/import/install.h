#pragma once

namespace huji::import {

// Registers the import screen's menu entry with the main window.
void install();

}  // namespace huji::import
