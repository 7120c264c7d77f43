#pragma once

#include <QString>
#include <optional>

// A SQLite file and its rollback journal read as bytes, as they lie on the disk: what the register's
// checks must know of them before any connection opens the file.
namespace huji::store::sqlitefile {

QString journalOf(const QString& path);
// The page size the file's header gives; 0 when the file begins as no SQLite file does.
quint32 pageSizeOf(const QString& path);
// The file's change counter; empty when the file is too short to hold one.
std::optional<quint32> changeCounterOf(const QString& path);

// Whether SQLite would play the journal into the register at the next write.
bool journalWouldBePlayed(const QString& journal);
// Whether a journal SQLite would play holds pages of the register's size.
bool journalPagesFit(const QString& journal, quint32 pageSize);

// What the journal's first part tells of the file it was written for.
enum class JournalOwner { Own, Foreign, Unknown };
JournalOwner ownerOfJournal(const QString& location, const QString& journal, quint32 pageSize);

}  // namespace huji::store::sqlitefile

namespace huji::store {

// Whether the file begins as an SQLite database does.
bool isSqliteFile(const QString& path);

}  // namespace huji::store
