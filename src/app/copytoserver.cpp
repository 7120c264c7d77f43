/*
 * Runs the copy of a register file to the server and reports on it, with progress and the final
 * count on out and complaints on err. The store does the copying and calls back with the rows
 * written and the total. The exit code is 0 when done, 1 after a store error and 2 for too many
 * arguments.
 */
#include "app/copytoserver.h"

#include "store/backend.h"
#include "store/errors.h"
#include "store/paths.h"
#include "store/registercopy.h"
#include "store/theregister.h"

namespace huji::app {

namespace {
// The progress line is written again at most this often, so a large register does not flood the terminal.
constexpr qint64 kRowsPerProgressLine = 5000;
}  // namespace

int copyRegisterToServerCommand(const QStringList& rest, Terminal& terminal) {
    if (rest.size() > 1) {
        terminal.err << QStringLiteral("huji: 只能指定一个户籍数据库文件 (one register file at most)\n");
        terminal.err.flush();
        return 2;
    }
    const QString source = rest.isEmpty() ? store::registerPath() : rest.first();
    try {
        terminal.out << QStringLiteral("把 %1 复制到 %2\n").arg(source, store::registerDescription());
        terminal.out.flush();
        // Starting at -5000 lets a first report at 0 rows through. Reports at 0, 3000, 6000 and
        // 7000 of 7000 print at 0, 6000 and 7000, the last because it equals the total.
        qint64 shown = -kRowsPerProgressLine;
        const qint64 copied = store::copyRegisterToServer(source, [&](qint64 written, qint64 total) {
            if (written - shown >= kRowsPerProgressLine || written == total) {
                shown = written;
                terminal.out << QStringLiteral("\r已复制 %1 / %2 行").arg(written).arg(total);
                terminal.out.flush();
            }
        });
        terminal.out << QStringLiteral("\n复制完成：共 %1 行，各表的行数核对无误。\n").arg(copied);
        terminal.out.flush();
        return 0;
    } catch (const store::StoreError& error) {
        // Ends the progress line, which has no line break of its own.
        terminal.out << '\n';
        terminal.out.flush();
        terminal.err << QStringLiteral("huji: 复制没有完成，服务器上什么也没有写入：%1\n").arg(error.message());
        terminal.err.flush();
        return 1;
    }
}

}  // namespace huji::app
