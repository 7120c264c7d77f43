#pragma once

#include <QString>

namespace huji::registration {

// A new serial part for frmhome, from one draw of the random generator and the clock.
QString GenerateHouseholdSerial();

}  // namespace huji::registration
