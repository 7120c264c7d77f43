#pragma once

namespace huji::certificates {

// Registers this subsystem's menu entries with the main window: making and checking certificates.
void install();

}  // namespace huji::certificates
