#pragma once

#include <optional>

#include "store/registerstamp.h"

namespace huji::store {

// Empty when the register cannot be read.
std::optional<RegisterStamp> registerStamp();

// The number of the register's stamp alone. Empty when the register cannot be read.
std::optional<quint64> registerChangeStamp();

}  // namespace huji::store
