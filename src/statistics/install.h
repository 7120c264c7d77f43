#pragma once

namespace huji::statistics {

// Registers this subsystem's screen with its menu entry.
void install();

}  // namespace huji::statistics
