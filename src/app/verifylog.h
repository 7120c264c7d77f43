#pragma once

#include <QStringList>
#include <QTextStream>

namespace huji {

// huji --verify-log [register file]: walks the operator log's hash chain of the register beside the
// program (or of the file named) and says in Chinese, on its first line, whether it is intact or
// which row was altered, removed or slipped in. The lines after it compare the log with the chain
// heads anchored outside it (the copies in the backup folder beside the register, the system's
// journal): which were read, and rows removed at the end, a log emptied or re-created, a chain worked
// out again. Exit code 0 when intact and every anchor agrees, 1 when not, 2 when the register cannot
// be read.
int verifyLog(const QStringList& arguments, QTextStream& out);

}  // namespace huji
