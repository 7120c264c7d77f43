/*
 * Imports a file without a screen: its tables are bound by name, checked against the register, and
 * the accepted rows written through the same planning and writing calls the import screen uses.
 * Findings go to out, reasons for stopping to err, and the return value tells which end was
 * reached.
 */
#include "import/importcommand.h"

#include <QDateTime>

#include "import/importsource.h"
#include "shell/session.h"
#include "store/errors.h"

namespace huji::import {

namespace {

void printProblems(const Plan& plan, QTextStream& out) {
    for (const Problem& problem : plan.problems) {
        out << QStringLiteral("%1 第 %2 行 %3 %4：%5")
                   .arg(problem.table)
                   .arg(problem.row)
                   .arg(problem.key, problem.refused ? QStringLiteral("拒绝") : QStringLiteral("警告"), problem.reason)
            << Qt::endl;
    }
}

// The file's tables named as the register's, as its columns hold them; the file as read is let go
// here, so that its rows are not held beside the checked ones.
QList<TableInput> registerTablesOf(const QString& path) {
    const Source source = readSource(path);
    return inputsOf(source, wholeRegisterBindings(source));
}

}  // namespace

int importFromCommandLine(const QString& path, bool goodRowsOnly, QTextStream& out, QTextStream& err) {
    try {
        QList<TableInput> inputs = registerTablesOf(path);
        if (inputs.isEmpty()) {
            err << QStringLiteral("文件中没有名为户口表、人口表、户迁出表或人迁出表的表，不知道导入到哪里") << Qt::endl;
            return 2;
        }
        const Plan plan = checkAgainstRegister(std::move(inputs));
        printProblems(plan, out);
        out << QStringLiteral("共 %1 行，其中 %2 行不能导入").arg(plan.rows).arg(plan.refusedRows) << Qt::endl;
        // One refused row stops the whole import unless goodRowsOnly is set. The problems are
        // printed by then, so the user can see which rows to mend.
        if (!plan.clean() && !goodRowsOnly) {
            err << QStringLiteral("有不能导入的行，什么也没有写入（用 --good-rows-only 只导入其余的行）") << Qt::endl;
            return 1;
        }
        store::oplog::Actor actor = actorNamed(qEnvironmentVariable("USER", QStringLiteral("命令行")));
        // No progress callback is passed, so nothing here cancels the write, and an outcome other
        // than Written is reported as a key taken meanwhile.
        const ImportResult result = writePlan(plan, path, actor, {});
        if (result.outcome != store::importing::Outcome::Written) {
            err << QStringLiteral("导入期间其他工作站登记了文件中的户号或身份证号，什么也没有写入；请重新导入")
                << Qt::endl;
            return 1;
        }
        out << QStringLiteral("已导入：%1\n导入前的数据库已保存为 %2").arg(rowCounts(plan.batch), result.copyPath)
            << Qt::endl;
        return 0;
    } catch (const ImportError& error) {
        err << error.message() << Qt::endl;
    } catch (const store::StoreError& error) {
        err << error.message() << Qt::endl;
    }
    // Both handlers end here, so a failing file and a failing register share this status.
    return 2;
}

}  // namespace huji::import
