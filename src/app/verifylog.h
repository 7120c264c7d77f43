#pragma once

#include <QStringList>
#include <QTextStream>

namespace huji {

// huji --verify-log [register file]: walks the operator log's hash chain of the register beside the
// program (or of the file named) and says in Chinese whether it is intact or which row was altered,
// removed or slipped in. Exit code 0 when intact, 1 when not, 2 when the register cannot be read.
int verifyLog(const QStringList& arguments, QTextStream& out);

}  // namespace huji
