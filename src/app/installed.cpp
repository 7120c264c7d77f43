/*
 * Sets the program's icon, desktop entry and file mask, and names the opened register; the mask
 * and the notice apply only when the data folder is not beside the program.
 */
#include "app/installed.h"

#include <sys/stat.h>

#include <QGuiApplication>

#include "shell/guard.h"
#include "shell/pictures.h"
#include "store/backend.h"
#include "store/paths.h"
#include "store/theregister.h"

namespace huji::app {

void settleOnTheWorkstation() {
    QGuiApplication::setWindowIcon(pictures::programIcon(64));
    QGuiApplication::setDesktopFileName(QStringLiteral("huji"));
    shareNewFilesWithTheGroup();
}

// The mask holds for the whole process and for files made afterwards: one requested with mode 0666
// becomes 0660.
void shareNewFilesWithTheGroup() {
    // The register holds personal data: the group reads and writes, nobody else.
    if (!store::dataFolder().besideProgram) {
        ::umask(S_IRWXO);
    }
}

void tellWhichRegisterOpened(QWidget* parent) {
    if (store::dataFolder().besideProgram) {
        return;
    }
    QString where;
    if (runDatabaseWork(parent, [&] { where = store::registerDescription(); })) {
        ShowMessage(parent, QStringLiteral("本次打开的户籍数据库：\n%1").arg(where), kNoticeTitle);
    }
}

}  // namespace huji::app
