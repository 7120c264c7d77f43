#pragma once

#include <QStringView>
#include <cstdint>
#include <span>

namespace huji::rules {

// Every county-level code of the administrative divisions (GB/T 2260) an identity number may begin
// with, codes since abolished among them, ascending. The build writes it (areacodes.py).
std::span<const std::int32_t> areaCodeTable();

// Whether the six characters are such a code; anything but six ASCII digits is none.
bool knownAreaCode(QStringView sixDigits);

}  // namespace huji::rules
