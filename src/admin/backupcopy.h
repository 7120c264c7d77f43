#pragma once

#include <QString>
#include <optional>

namespace huji::admin {

// Copies a file byte for byte. The bytes go to a temporary file beside the destination, which is
// renamed into place only when all of them are written: a failed copy leaves the destination as
// it was, and a file copied onto itself loses nothing. Returns the operator's message on failure.
// When the register is on a server and the source names the register beside the program, the
// destination receives a snapshot of the server's register as a register file instead.
std::optional<QString> BackupCopy(const QString& source, const QString& destination);

}  // namespace huji::admin
