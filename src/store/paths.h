#pragma once

#include <QString>

namespace huji::store {

// The folder every operator account of a workstation shares when the program is installed.
inline const QString kSharedDataDirectory = QStringLiteral("/var/lib/huji");

// The folder that holds the register (db.mdb), its settings (huji.ini) and its backups, and whether it
// is the data/ folder beside the program.
struct DataFolder {
    QString directory;
    bool besideProgram = true;
};

// A program that may write its own folder (run from a build or a copied folder) keeps the register
// beside itself; an installed one uses the folder named by HUJI_DATA_DIR (namedFolder, may be empty),
// or else the shared folder.
DataFolder chooseDataFolder(const QString& programDirectory, bool programDirectoryWritable, const QString& namedFolder);

// The directory that holds the program.
QString programDirectory();
// Tests point the program at a temporary directory instead, and may say that the program cannot write
// it (as root, every folder is writable).
void setProgramDirectory(const QString& directory, bool writable = true);

DataFolder dataFolder();
QString dataDirectory();
QString registerPath();
QString settingsPath();

}  // namespace huji::store
