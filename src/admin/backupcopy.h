#pragma once

#include <QString>
#include <optional>

namespace huji::admin {

// Copies a file. An SQLite database is copied as a snapshot, consistent however others write it
// meanwhile; any other file byte for byte. The copy goes to a temporary file beside the destination,
// which is renamed into place only when all of it is written: a failed copy leaves the destination as
// it was, and a file copied onto itself loses nothing. Returns the operator's message on failure.
// When the register is on a server and the source names the register beside the program, the
// destination receives a snapshot of the server's register as a register file.
std::optional<QString> backupCopy(const QString& source, const QString& destination);

}  // namespace huji::admin
