/*
 * Settles where the register and its settings lie. dataFolder gathers the program's directory,
 * whether it may be written and HUJI_DATA_DIR, and chooseDataFolder decides from these values
 * alone. A directory given to setProgramDirectory replaces the real one together with its writable
 * flag, until an empty one is set.
 */
#include "store/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace huji::store {

namespace {

struct ProgramFolder {
    QString directory;
    bool writable = true;
};

ProgramFolder& overriddenFolder() {
    static ProgramFolder folder;
    return folder;
}

// Canonical paths see through symbolic links. They are empty for a folder that does not exist, so
// without the first test two missing folders would count as the same.
bool isInstalledProgramDirectory(const QString& directory) {
    const QString installed = QFileInfo(QStringLiteral(HUJI_INSTALLED_PROGRAM_DIR)).canonicalFilePath();
    return !installed.isEmpty() && QFileInfo(directory).canonicalFilePath() == installed;
}

// Root may write anywhere, yet a program in the package's own folder is installed whoever runs it.
bool programMayWrite(const QString& directory) {
    return QFileInfo(directory).isWritable() && !isInstalledProgramDirectory(directory);
}

// Judged once: the register does not move to another folder while the program runs, and every
// connection asks.
bool ownFolderWritable() {
    static const bool writable = programMayWrite(QCoreApplication::applicationDirPath());
    return writable;
}

}  // namespace

DataFolder chooseDataFolder(const QString& programDirectory, bool programDirectoryWritable,
                            const QString& namedFolder) {
    if (programDirectoryWritable) {
        return {programDirectory + QStringLiteral("/data"), true};
    }
    // HUJI_DATA_DIR counts only when the program's own folder is not writable; a relative name is
    // resolved against the current directory.
    if (!namedFolder.isEmpty()) {
        return {QDir::cleanPath(QDir(namedFolder).absolutePath()), false};
    }
    return {kSharedDataDirectory, false};
}

QString programDirectory() {
    if (!overriddenFolder().directory.isEmpty()) {
        return overriddenFolder().directory;
    }
    return QCoreApplication::applicationDirPath();
}

void setProgramDirectory(const QString& directory, bool writable) {
    overriddenFolder() = {directory.isEmpty() ? QString() : QDir::cleanPath(directory), writable};
}

DataFolder dataFolder() {
    const QString program = programDirectory();
    const bool overridden = !overriddenFolder().directory.isEmpty();
    // The cached answer concerns the real program folder, so an overridden one brings its own.
    const bool writable = overridden ? overriddenFolder().writable : ownFolderWritable();
    return chooseDataFolder(program, writable, qEnvironmentVariable("HUJI_DATA_DIR"));
}

QString dataDirectory() {
    return dataFolder().directory;
}

QString registerPath() {
    return dataDirectory() + QStringLiteral("/db.mdb");
}

QString settingsPath() {
    return dataDirectory() + QStringLiteral("/huji.ini");
}

}  // namespace huji::store
