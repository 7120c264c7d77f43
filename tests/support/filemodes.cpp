/*
 * Reads a path's permission and special bits through stat, giving -1 when that fails.
 */
#include "support/filemodes.h"

#include <QFile>

namespace huji::test {

int modeOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return -1;
    }
    return static_cast<int>(status.st_mode & 07777);
}

}  // namespace huji::test
