#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The program's own copies of the register in data/backup/: before each clearing, once a day, and
// before a restore. Each is a consistent snapshot taken through SQLite's online backup, never a
// plain copy of a file that may be in use, and appears under its name complete or not at all.
namespace huji::store::backups {

enum class Kind { BeforeClearing, Daily, BeforeRestore };

// Copies of each kind that are kept; older ones are removed when a new one is written.
constexpr int kKeptCopies = 30;

QString backupDirectory();
// "清空前-2026-12-22-143005.mdb", "每日-2026-12-22.mdb", "恢复前-2026-12-22-143005.mdb".
QString copyName(Kind kind, const QDateTime& at);

// Writes a copy of the register file into the directory and keeps the newest kKeptCopies of its kind.
// Takes every path as given, so it may run on a thread of its own. Returns the copy's path. Throws
// StoreError with the reason for the clerk; nothing half-written stays behind.
QString writeCopy(const QString& registerFile, const QString& directory, Kind kind, const QDateTime& at);
// A snapshot of an SQLite database file (or of the server's register, which the register file's
// name stands for) written to the destination, where it appears complete or not at all, however
// others write the source meanwhile. Throws StoreError.
void snapshotCopy(const QString& source, const QString& destination);
// A copy of the register beside the program into backupDirectory().
QString writeCopy(Kind kind, const QDateTime& at);

// One file in the backup folder, as the restore screen lists it.
struct CopyInfo {
    QString path;
    QString reason;  // why it was made, for the clerk
    QDateTime madeAt;
    QString madeAtText;  // "2026-12-22 14:30:05"; a daily copy's name gives its day only
    qint64 bytes = 0;
    bool isRegister = false;  // counts are read only from a register
    int households = 0;
    int persons = 0;
};

// Every .mdb file in the backup folder, newest first. Never throws: a file that cannot be read is
// listed as no register.
QList<CopyInfo> listCopies();

// Puts the copy back as the register beside the program. A file that is not a register is refused.
// The current register is saved first as a copy (kind BeforeRestore), then replaced at once by
// renaming a checked temporary copy over it. Returns the path of the saved current register.
// Throws StoreError; on failure the register is as it was.
QString restore(const QString& copyPath, const QDateTime& at);

}  // namespace huji::store::backups
