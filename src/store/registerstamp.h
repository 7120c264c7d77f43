#pragma once

#include <QtGlobal>

namespace huji::store {

// A number that changes with every change written to the register, together with a mark of the
// register's generation. A report open beside the working screens compares stamps to know when its
// rows must be read again. A register put back from a backup brings back the number it had when it
// was copied, which later changes may raise to the very number a report last read; the copy is a
// new generation, so the stamps still differ. The generation is -1 where the backend cannot tell.
struct RegisterStamp {
    quint64 changes = 0;
    qint64 generation = -1;
    bool operator==(const RegisterStamp&) const = default;
};

}  // namespace huji::store
