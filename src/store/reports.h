#pragma once

#include <QtGlobal>
#include <optional>

namespace huji::store {

// A number that changes with every change written to the register: SQLite's file change counter,
// which each write transaction raises (the register keeps the rollback journal). A report open
// beside the working screens compares it to know when its rows must be read again. Empty when the
// register cannot be read.
std::optional<unsigned> registerChangeStamp();

// The change counter together with the time the register file was made. A backup copied over the
// register brings back the counter it had when it was copied, which later changes may raise to the
// very number a report last read; the copy is a new file, so its time tells it apart. The time is
// -1 where the file system does not keep it.
struct RegisterStamp {
    unsigned changeCounter = 0;
    qint64 fileCreated = -1;
    bool operator==(const RegisterStamp&) const = default;
};

// Empty when the register cannot be read.
std::optional<RegisterStamp> registerStamp();

}  // namespace huji::store
