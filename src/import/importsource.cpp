/*
 * Carries an import from a chosen file to the register in steps that the caller chains together.
 * readSource turns the file into tables of text, wholeRegisterBindings pairs those tables with
 * register tables, and inputsOf lays their rows out accordingly. checkAgainstRegister then plans
 * the rows against the current keys, and writePlan saves a copy and writes what passed. The
 * register is only read until writePlan runs. A Binding holds an index into Source::tables, so it
 * is valid only with the Source it was made from.
 */
#include "import/importsource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/backups.h"
#include "store/errors.h"
#include "store/paths.h"

namespace huji::import {

namespace {

bool accessFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QStringLiteral("mdb") || suffix == QStringLiteral("accdb");
}

bool workbook(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QStringLiteral("xlsx") || suffix == QStringLiteral("xls") || suffix == QStringLiteral("et");
}

}  // namespace

Source readSource(const QString& path, std::optional<TextEncoding> encoding) {
    Source source;
    source.path = path;
    if (workbook(path)) {
        throw ImportError(
            QStringLiteral("不能直接读取 Excel 工作簿（%1）。\n请在 Excel 或 WPS 中把工作表另存为 CSV 文件再导入。")
                .arg(QFileInfo(path).fileName()));
    }
    if (accessFile(path)) {
        source.tables = readAccessFile(path);
        return source;
    }
    source.csv = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ImportError(QStringLiteral("文件 %1 不存在或不能读取").arg(QFileInfo(path).fileName()));
    }
    const QByteArray bytes = file.readAll();
    // A chosen encoding wins over the detected one. Source records the encoding of this file only,
    // not of the files read beside it.
    source.encoding = encoding.value_or(detectEncoding(bytes));
    const QFileInfo info(path);
    source.tables << parseCsv(bytes, source.encoding, info.completeBaseName());
    // A CSV file with any other name stands alone; only a register table's name brings in its
    // neighbours.
    if (!registerTableNamed(info.completeBaseName())) {
        return source;
    }
    for (const store::RegisterTable table : importTables()) {
        const QString sibling = info.dir().filePath(store::tableName(table) + QLatin1Char('.') + info.suffix());
        // The chosen file is already in the list, so it is skipped here, and absent neighbours are
        // passed over without an error. Each neighbour gets the caller's optional encoding, not
        // the one detected above, so files in different encodings can be read together.
        if (table != registerTableNamed(info.completeBaseName()) && QFileInfo::exists(sibling)) {
            source.tables << readCsvFile(sibling, encoding);
        }
    }
    return source;
}

// Bindings follow the order of importTables, not of the file. The first source table with a
// matching name is taken and later ones with that name are ignored; a register table without a
// match gets no binding.
QList<Binding> wholeRegisterBindings(const Source& source) {
    QList<Binding> bindings;
    for (const store::RegisterTable table : importTables()) {
        for (int i = 0; i < source.tables.size(); ++i) {
            if (registerTableNamed(source.tables.at(i).name) == table) {
                bindings << Binding{table, i, matchByName(table, source.tables.at(i))};
                break;
            }
        }
    }
    return bindings;
}

QList<TableInput> inputsOf(const Source& source, const QList<Binding>& bindings) {
    QList<TableInput> inputs;
    for (const Binding& binding : bindings) {
        const SourceTable& table = source.tables.at(binding.sourceTable);
        TableInput input{binding.target, table.name, {}};
        input.rows.reserve(table.rows.size());
        for (const QStringList& row : table.rows) {
            input.rows << matchedRow(binding.match, row);
        }
        inputs << input;
    }
    return inputs;
}

Plan checkAgainstRegister(QList<TableInput> inputs) {
    store::importing::RegisterKeys keys;
    {
        // The inner scope ends the connection's life once the keys are read, before the rows are
        // checked.
        store::Connection db = store::OpenDatabase();
        keys = store::importing::readKeys(db);
    }
    return planImport(std::move(inputs), keys);
}

QString rowCounts(const store::importing::Batch& batch) {
    return QStringLiteral("户口 %1 条、人口 %2 条、户迁出记录 %3 条、人迁出记录 %4 条")
        .arg(batch.households.size())
        .arg(batch.persons.size())
        .arg(batch.movedOutHouseholds.size())
        .arg(batch.movedOutPersons.size());
}

ImportResult writePlan(const Plan& plan, const QString& path, const store::oplog::Actor& actor,
                       const store::importing::Progress& progress) {
    ImportResult result;
    // Without a copy there would be no way back from a mistaken import: no copy, no import.
    try {
        const QString directory = store::backups::backupDirectory();
        QDir().mkpath(directory);
        // The time goes into the name to the second, with hyphens because Windows allows no colons
        // in file names.
        result.copyPath = QDir(directory).filePath(
            QStringLiteral("导入前-%1.mdb").arg(actor.at.toString(QStringLiteral("yyyy-MM-dd-HHmmss"))));
        store::backups::snapshotCopy(store::registerPath(), result.copyPath);
    } catch (const store::StoreError& error) {
        // Rethrown with the reason in front, so control leaves before the register is opened for
        // writing.
        throw store::StoreError(QStringLiteral("导入前的自动备份没有成功，因此没有导入。\n") + error.message());
    }
    const QString details = QStringLiteral("文件：%1；%2；未导入 %3 行")
                                .arg(QDir::toNativeSeparators(path), rowCounts(plan.batch))
                                .arg(plan.refusedRows);
    store::Connection db = store::OpenDatabase();
    result.outcome = store::importing::write(db, actor, plan.batch, details, progress);
    return result;
}

}  // namespace huji::import
