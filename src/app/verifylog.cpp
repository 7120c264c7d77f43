#include "app/verifylog.h"

#include <QFileInfo>

#include "store/backend.h"
#include "store/backups.h"
#include "store/connection.h"
#include "store/errors.h"
#include "store/loganchors.h"
#include "store/oplog.h"
#include "store/schema.h"
#include "store/sqlitebackend.h"
#include "store/theregister.h"

namespace huji {

namespace {

// A register file keeps its copies in the backup folder beside it, as data/db.mdb keeps data/backup.
QString backupFolderOf(const QStringList& arguments) {
    return arguments.isEmpty() ? store::backups::backupDirectory()
                               : QFileInfo(arguments.first()).absolutePath() + QStringLiteral("/backup");
}

}  // namespace

int verifyLog(const QStringList& arguments, QTextStream& out) {
    try {
        // A file named on the command line, or the program's register (the file, or the server's).
        const store::Backend& backend = arguments.isEmpty() ? store::registerBackend() : store::sqliteBackend();
        const store::RegisterLocation location =
            arguments.isEmpty() ? store::registerLocation() : store::RegisterLocation(arguments.first());
        store::verifyRegister(backend, location);
        // Read-only: checking the trail must leave it as it is.
        store::Connection db(backend, location, true);
        // The anchors first, so that one walk of the log serves the chain and them.
        store::loganchors::Check check(db, store::loganchors::registerName(backend, location),
                                       backupFolderOf(arguments));
        const store::oplog::Verdict verdict =
            store::oplog::verify(db, [&](qint64 sequence, QByteArrayView hash) { check.see(sequence, hash); });
        out << verdict.message << Qt::endl;
        const store::loganchors::Report anchors = check.report();
        for (const QString& line : anchors.lines) {
            out << line << Qt::endl;
        }
        return verdict.outcome == store::oplog::Verdict::Outcome::Intact && anchors.agrees ? 0 : 1;
    } catch (const store::StoreError& error) {
        out << error.message() << Qt::endl;
        return 2;
    }
}

}  // namespace huji
