#pragma once

#include <optional>

namespace huji::store {

// A number that changes with every change written to the register: SQLite's file change counter,
// which each write transaction raises (the register keeps the rollback journal). A report open
// beside the working screens compares it to know when its rows must be read again. Empty when the
// register cannot be read.
std::optional<unsigned> registerChangeStamp();

}  // namespace huji::store
