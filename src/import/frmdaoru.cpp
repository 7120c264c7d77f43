/*
 * Takes the user from a chosen file to rows written in the register. Reading a file fills source_,
 * binding its tables fills bindings_, and checking those against the register fills plan_; the
 * grids show these three stages. Data flows one way, so a new file, kind, table or match drops
 * plan_, which was made from the older choice. importRows makes the plan again, asks for consent
 * and writes it, while its progress callback keeps the window alive and carries a cancel back to
 * the writer.
 */
#include "import/frmdaoru.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QSaveFile>

#include "shell/guard.h"
#include "shell/screens.h"
#include "shell/session.h"
#include "ui_frmdaoru.h"

namespace huji::import {

namespace {

constexpr int kPreviewRows = 20;
// Positions in the kind combo. Any other index is taken as the whole register; chooseFile selects
// that with 2.
constexpr int kHouseholds = 0;
constexpr int kPersons = 1;
// Columns of the match grid: column 0 names the register's column, this one holds a combo with the
// file's columns, and the next a fixed text.
constexpr int kSourceColumn = 1;
constexpr int kFixedColumn = 2;

// Item 0 of each source combo, so the file's column c stands at item c + 1, and the match value -1
// (no column) maps to item 0.
const QString kNotImported = QStringLiteral("（不导入）");

// Replaces the rows and leaves the headers alone. The column count is not set here, so the grid
// must already have as many columns as the widest row. The grid owns the items once they are set.
// An empty list leaves it without rows.
void fill(QTableWidget* grid, const QList<QStringList>& rows) {
    grid->clearContents();
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            grid->setItem(r, c, new QTableWidgetItem(rows.at(r).at(c)));
        }
    }
    grid->resizeColumnsToContents();
}

}  // namespace

frmdaoru::frmdaoru(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmdaoru>()) {
    ui_->setupUi(this);
    for (QTableWidget* grid : {matchGrid(), previewGrid(), problemsGrid()}) {
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setStretchLastSection(true);
    }
    connect(chooseFileButton(), &QPushButton::clicked, this, &frmdaoru::chooseFile);
    // The combos are connected by activated, which Qt emits for a user's choice but not for
    // setCurrentIndex, addItem or clear. The code below can therefore refill them without starting
    // these slots, and has to call bindTables or showMatch itself.
    connect(kindCombo(), &QComboBox::activated, this, &frmdaoru::chooseKind);
    connect(tableCombo(), &QComboBox::activated, this, &frmdaoru::chooseTable);
    connect(encodingCombo(), &QComboBox::activated, this, &frmdaoru::chooseEncoding);
    // itemChanged does fire for items set by code, which is why showMatch raises showing_ while it
    // fills the grid.
    connect(matchGrid(), &QTableWidget::itemChanged, this, &frmdaoru::changeMatch);
    connect(checkButton(), &QPushButton::clicked, this, &frmdaoru::checkRows);
    connect(exportProblemsButton(), &QPushButton::clicked, this, &frmdaoru::exportProblems);
    connect(importButton(), &QPushButton::clicked, this, &frmdaoru::importRows);
    connect(cancelButton(), &QPushButton::clicked, this, &frmdaoru::cancelImport);
    connect(leaveButton(), &QPushButton::clicked, this, &frmdaoru::leave);
}

// Defined here, where ui_frmdaoru.h has made Ui::frmdaoru a complete type: unique_ptr needs that
// to delete it, and the header has just a forward declaration.
frmdaoru::~frmdaoru() = default;

QLineEdit* frmdaoru::fileBox() const {
    return ui_->Text1;
}
QComboBox* frmdaoru::kindCombo() const {
    return ui_->Combo1;
}
QComboBox* frmdaoru::tableCombo() const {
    return ui_->Combo2;
}
QComboBox* frmdaoru::encodingCombo() const {
    return ui_->Combo3;
}
QTableWidget* frmdaoru::matchGrid() const {
    return ui_->DataGrid1;
}
QTableWidget* frmdaoru::previewGrid() const {
    return ui_->DataGrid2;
}
QTableWidget* frmdaoru::problemsGrid() const {
    return ui_->DataGrid3;
}
QLabel* frmdaoru::summaryLabel() const {
    return ui_->Label7;
}
QProgressBar* frmdaoru::progressBar() const {
    return ui_->ProgressBar1;
}
QPushButton* frmdaoru::chooseFileButton() const {
    return ui_->Command1;
}
QPushButton* frmdaoru::checkButton() const {
    return ui_->Command2;
}
QPushButton* frmdaoru::exportProblemsButton() const {
    return ui_->Command3;
}
QPushButton* frmdaoru::importButton() const {
    return ui_->Command4;
}
QPushButton* frmdaoru::cancelButton() const {
    return ui_->Command5;
}
QPushButton* frmdaoru::leaveButton() const {
    return ui_->Command6;
}

void frmdaoru::chooseFile() {
    const QString path =
        seams().openFileName(this, QStringLiteral("选择要导入的文件"), QString(),
                             QStringLiteral("Access 数据库或 CSV 文件 (*.mdb *.accdb *.csv);;所有文件 (*)"));
    // An empty path or a failed read ends the slot with the earlier source, bindings and plan
    // still in place.
    if (path.isEmpty() || !readFile(path, std::nullopt)) {
        return;
    }
    // A file named as the register's tables brings a whole register.
    const bool whole = !wholeRegisterBindings(*source_).isEmpty();
    // Without such a table the kind chosen before stays. Setting the index does not run
    // chooseKind, hence the call that follows.
    kindCombo()->setCurrentIndex(whole ? 2 : kindCombo()->currentIndex());
    bindTables();
}

// Assigns only after reading: when readSource throws, source_ still holds the earlier file and the
// controls are untouched. After a success the caller must call bindTables, since bindings_ hold
// table indexes into the former source_. The path may be source_->path itself, as chooseEncoding
// passes it, and then refers to the new source's path after the assignment.
bool frmdaoru::readFile(const QString& path, std::optional<TextEncoding> encoding) {
    try {
        source_ = readSource(path, encoding);
    } catch (const ImportError& error) {
        ShowMessage(this, error.message(), kWarningTitle);
        return false;
    }
    fileBox()->setText(QDir::toNativeSeparators(path));
    encodingCombo()->setEnabled(source_->csv);
    // Item 0 is UTF-8 and item 1 GB18030, the order in which chooseEncoding reads the choice back.
    encodingCombo()->setCurrentIndex(source_->encoding == TextEncoding::Utf8 ? 0 : 1);
    return true;
}

void frmdaoru::chooseKind() {
    bindTables();
}

// The tables bound anew: one chosen table for households or persons, or every table named as the register's.
void frmdaoru::bindTables() {
    forgetPlan();
    bindings_.clear();
    tableCombo()->clear();
    if (!source_) {
        return;
    }
    const int kind = kindCombo()->currentIndex();
    if (kind == kHouseholds || kind == kPersons) {
        const store::RegisterTable target =
            kind == kHouseholds ? store::RegisterTable::Households : store::RegisterTable::Persons;
        // The first table is the default; one whose name belongs to the target wins, the last of
        // them if there are several. If the third of three tables is so named, chosen becomes 2,
        // which serves both as the combo's index and as the index into source_->tables.
        int chosen = 0;
        for (int i = 0; i < source_->tables.size(); ++i) {
            tableCombo()->addItem(source_->tables.at(i).name);
            if (registerTableNamed(source_->tables.at(i).name) == target) {
                chosen = i;
            }
        }
        tableCombo()->setCurrentIndex(chosen);
        if (!source_->tables.isEmpty()) {
            bindings_ << Binding{target, chosen, matchByName(target, source_->tables.at(chosen))};
        }
    } else {
        // The combo gets one item per binding in the same order, so that its index picks the
        // binding in shownBinding.
        bindings_ = wholeRegisterBindings(*source_);
        for (const Binding& binding : bindings_) {
            tableCombo()->addItem(QStringLiteral("%1 ← %2").arg(store::tableName(binding.target),
                                                                source_->tables.at(binding.sourceTable).name));
        }
        // The list stays empty after the message: showMatch then empties the match and preview
        // grids, and makePlan declines to check.
        if (bindings_.isEmpty()) {
            ShowMessage(this,
                        QStringLiteral("文件中没有名为户口表、人口表、户迁出表或人迁出表的表。\n请选择“户口”或“人口”，"
                                       "再选择文件中的表。"),
                        kWarningTitle);
        }
    }
    showMatch();
}

// For a single kind the combo picks the source table, and matching by name starts over, so matches
// made by hand for the former table are dropped. For the whole register it just switches which
// binding is shown.
void frmdaoru::chooseTable() {
    forgetPlan();
    const int kind = kindCombo()->currentIndex();
    if ((kind == kHouseholds || kind == kPersons) && !bindings_.isEmpty()) {
        Binding& binding = bindings_.first();
        binding.sourceTable = tableCombo()->currentIndex();
        binding.match = matchByName(binding.target, source_->tables.at(binding.sourceTable));
    }
    showMatch();
}

void frmdaoru::chooseEncoding() {
    if (!source_ || !source_->csv) {
        return;
    }
    const TextEncoding chosen = encodingCombo()->currentIndex() == 0 ? TextEncoding::Utf8 : TextEncoding::Gb18030;
    if (!readFile(source_->path, chosen)) {
        // The file stays as it was read; so does the encoding shown.
        source_.reset();
        bindTables();
        fileBox()->clear();
        return;
    }
    // Another encoding can give other column names, so the tables are matched anew and matches
    // made by hand are lost.
    bindTables();
}

// A lone binding is returned whatever the combo shows, because the combo may then list the file's
// tables: with the third of five chosen, the index is 2 while bindings_ has just item 0. With
// several bindings the combo runs parallel to them, and the index is capped at the last. The
// pointer must not be kept once bindings_ is refilled.
Binding* frmdaoru::shownBinding() {
    const int shown = tableCombo()->currentIndex();
    if (bindings_.isEmpty() || shown < 0) {
        return nullptr;
    }
    return bindings_.size() == 1 ? &bindings_.first() : &bindings_[std::min<qsizetype>(shown, bindings_.size() - 1)];
}

void frmdaoru::showMatch() {
    // setItem emits itemChanged, which calls changeMatch. Without this flag that slot would read
    // back a half-filled grid, where a row still lacking its combo counts as column -1, and so
    // wipe the match being shown.
    showing_ = true;
    matchGrid()->clearContents();
    matchGrid()->setRowCount(0);
    const Binding* binding = shownBinding();
    if (binding != nullptr) {
        const SourceTable& table = source_->tables.at(binding->sourceTable);
        const QStringList columns = store::tableColumns(binding->target);
        matchGrid()->setRowCount(static_cast<int>(columns.size()));
        for (int r = 0; r < columns.size(); ++r) {
            auto* name = new QTableWidgetItem(columns.at(r));
            name->setFlags(name->flags() & ~Qt::ItemIsEditable);
            matchGrid()->setItem(r, 0, name);
            auto* from = new QComboBox(matchGrid());
            from->setObjectName(QStringLiteral("Combo%1").arg(r + 10));
            from->addItem(kNotImported);
            for (int c = 0; c < table.columns.size(); ++c) {
                const QString why = table.unreadable.value(c);
                from->addItem(why.isEmpty() ? table.columns.at(c)
                                            : QStringLiteral("%1（不能读取：%2）").arg(table.columns.at(c), why));
                // A column that cannot be read is shown but cannot be chosen.
                if (!why.isEmpty()) {
                    // The combo's standard item model keeps an item's flags under this role, so 0
                    // leaves the item neither enabled nor selectable. The offset of 1 skips the
                    // not-imported item.
                    from->setItemData(c + 1, 0, Qt::UserRole - 1);
                }
            }
            // Column -1 selects item 0 and column 2 selects item 3. The match must have an entry
            // for each register column, in the order of tableColumns.
            from->setCurrentIndex(binding->match.at(r).column + 1);
            connect(from, &QComboBox::activated, this, &frmdaoru::changeMatch);
            matchGrid()->setCellWidget(r, kSourceColumn, from);
            matchGrid()->setItem(r, kFixedColumn, new QTableWidgetItem(binding->match.at(r).fixed));
        }
        matchGrid()->resizeColumnsToContents();
    }
    showing_ = false;
    showPreview();
}

// An edit rebuilds the binding's whole match from the grid, so the slot need not know which cell
// changed. Combo index 0 becomes column -1 and index 3 becomes column 2; a missing fixed cell
// becomes an empty text.
void frmdaoru::changeMatch() {
    Binding* binding = shownBinding();
    if (showing_ || binding == nullptr) {
        return;
    }
    forgetPlan();
    for (int r = 0; r < binding->match.size(); ++r) {
        const auto* from = qobject_cast<QComboBox*>(matchGrid()->cellWidget(r, kSourceColumn));
        const QTableWidgetItem* fixed = matchGrid()->item(r, kFixedColumn);
        binding->match[r].column = from != nullptr ? from->currentIndex() - 1 : -1;
        binding->match[r].fixed = fixed != nullptr ? fixed->text() : QString();
    }
    showPreview();
}

// Puts the first rows through matchedRow and storedRow, so that a wrong match shows before any
// check. clear() removes the headers too, and the columns differ from table to table, so both are
// set again. A table shorter than kPreviewRows is shown whole.
void frmdaoru::showPreview() {
    const Binding* binding = shownBinding();
    previewGrid()->clear();
    previewGrid()->setRowCount(0);
    previewGrid()->setColumnCount(0);
    if (binding == nullptr) {
        return;
    }
    const QStringList columns = store::tableColumns(binding->target);
    previewGrid()->setColumnCount(static_cast<int>(columns.size()));
    previewGrid()->setHorizontalHeaderLabels(columns);
    QList<QStringList> rows;
    for (const QStringList& row : source_->tables.at(binding->sourceTable).rows.mid(0, kPreviewRows)) {
        rows << storedRow(binding->target, matchedRow(binding->match, row));
    }
    fill(previewGrid(), rows);
}

// Called when the source, the bindings or a match changes, as the problems and the summary would
// otherwise speak of rows no longer chosen. An import does not need the dropped plan:
// confirmImport makes its own.
void frmdaoru::forgetPlan() {
    plan_.reset();
    fill(problemsGrid(), {});
    summaryLabel()->clear();
    exportProblemsButton()->setEnabled(false);
}

// The inputs are copies made for this check and are given away inside the work; source_ and
// bindings_ stay, so the check can be repeated. After a false result plan_ may still hold an
// earlier plan, so callers go by the return value.
bool frmdaoru::makePlan() {
    if (bindings_.isEmpty()) {
        ShowMessage(this, QStringLiteral("请先选择要导入的文件和其中的表"), kWarningTitle);
        return false;
    }
    QList<TableInput> inputs = inputsOf(*source_, bindings_);
    return runDatabaseWork(this, [&] { plan_ = checkAgainstRegister(std::move(inputs)); });
}

void frmdaoru::showPlan() {
    QList<QStringList> rows;
    // The planner lists at most one problem per row, so counting problems counts rows. With 100
    // rows, 3 refused and 5 warned, the summary gives 97 to import, 5 of them with warnings, and 3
    // not.
    qsizetype warned = 0;
    for (const Problem& problem : plan_->problems) {
        rows << QStringList{problem.table, QString::number(problem.row), problem.key,
                            problem.refused ? QStringLiteral("拒绝") : QStringLiteral("警告"), problem.reason};
        warned += problem.refused ? 0 : 1;
    }
    fill(problemsGrid(), rows);
    summaryLabel()->setText(QStringLiteral("共 %1 行：可以导入 %2 行（其中 %3 行有警告），不能导入 %4 行")
                                .arg(plan_->rows)
                                .arg(plan_->rows - plan_->refusedRows)
                                .arg(warned)
                                .arg(plan_->refusedRows));
    exportProblemsButton()->setEnabled(!plan_->problems.isEmpty());
}

void frmdaoru::checkRows() {
    if (makePlan()) {
        showPlan();
    }
}

void frmdaoru::exportProblems() {
    if (!plan_) {
        return;
    }
    const QString path = seams().saveFileName(this, QStringLiteral("导出问题"), QStringLiteral("导入问题.csv"),
                                              QStringLiteral("CSV 文件 (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    QSaveFile file(path);
    const QByteArray bytes = problemsCsv(plan_->problems);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed or short
    // write leaves an earlier file of that name as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ShowMessage(this,
                    QStringLiteral("写入文件 %1 失败：%2").arg(QDir::toNativeSeparators(path), file.errorString()),
                    kWarningTitle);
        return;
    }
    ShowMessage(this, QStringLiteral("问题已导出到 %1").arg(QDir::toNativeSeparators(path)), kNoticeTitle);
}

// The rows are checked again right before they are written: the register may have changed since.
bool frmdaoru::confirmImport() {
    if (!makePlan()) {
        return false;
    }
    showPlan();
    const qsizetype good = plan_->rows - plan_->refusedRows;
    // Covers a table without rows as well as one whose rows are all refused.
    if (good == 0) {
        ShowMessage(this, QStringLiteral("没有可以导入的行"), kWarningTitle);
        return false;
    }
    if (!plan_->clean()) {
        return AskQuestion(this,
                           QStringLiteral("有 %1 行不能导入（原因见问题表）。\n只导入其余的 %2 行吗？\n"
                                          "导入前会自动备份数据库。")
                               .arg(plan_->refusedRows)
                               .arg(good),
                           kWarningTitle, QStringLiteral("只导入没有问题的行"), QStringLiteral("取消"));
    }
    return AskQuestion(this, QStringLiteral("确定导入 %1 行吗？\n导入前会自动备份数据库。").arg(good), kNoticeTitle,
                       QStringLiteral("导入"), QStringLiteral("取消"));
}

// The progress callback runs processEvents, so clicks arrive in the middle of the write. Controls
// that could replace source_, bindings_ or plan_ are therefore disabled while writePlan reads from
// them. The export button and the encoding combo have conditions of their own, so the end of the
// work does not simply switch them on.
void frmdaoru::setWorking(bool working) {
    for (QWidget* control : std::initializer_list<QWidget*>{chooseFileButton(), checkButton(), importButton(),
                                                            leaveButton(), kindCombo(), tableCombo(), matchGrid()}) {
        control->setEnabled(!working);
    }
    exportProblemsButton()->setEnabled(!working && plan_ && !plan_->problems.isEmpty());
    encodingCombo()->setEnabled(!working && source_ && source_->csv);
    cancelButton()->setEnabled(working);
}

void frmdaoru::importRows() {
    if (!confirmImport()) {
        return;
    }
    // A cancel left from an earlier run would otherwise stop this one at its first progress
    // report.
    cancelRequested_ = false;
    setWorking(true);
    progressBar()->setRange(0, static_cast<int>(plan_->batch.size()));
    progressBar()->setValue(0);
    ImportResult result;
    const bool done = runDatabaseWork(this, [&] {
        result = writePlan(*plan_, source_->path, currentActor(), [this](qsizetype written, qsizetype) {
            progressBar()->setValue(static_cast<int>(written));
            QApplication::processEvents();
            return !cancelRequested_;
        });
    });
    setWorking(false);
    // When the work failed, result was not filled in and its outcome means nothing.
    if (!done) {
        return;
    }
    switch (result.outcome) {
        case store::importing::Outcome::Cancelled:
            progressBar()->setValue(0);
            ShowMessage(this, QStringLiteral("导入已取消，数据库没有改变"), kNoticeTitle);
            return;
        case store::importing::Outcome::KeyTaken:
            ShowMessage(this,
                        QStringLiteral("导入期间其他工作站登记了文件中的户号或身份证号，什么也没有导入。\n"
                                       "请重新检查后再导入。"),
                        kWarningTitle);
            // The register now holds keys the plan did not know of, so its verdicts are out of
            // date. After a cancel, by contrast, the plan stays on show.
            forgetPlan();
            return;
        case store::importing::Outcome::Written:
            break;
    }
    ShowMessage(this,
                QStringLiteral("导入完成：%1。\n导入前的数据库已保存为 %2")
                    .arg(rowCounts(plan_->batch), QFileInfo(result.copyPath).fileName()),
                kNoticeTitle);
    leaveAfterChange(this);
}

// Just sets a flag. The click is delivered by processEvents inside the progress callback, which
// then returns false to writePlan; the write is not interrupted between two reports.
void frmdaoru::cancelImport() {
    cancelRequested_ = true;
}

void frmdaoru::leave() {
    leaveToIdle(this);
}

}  // namespace huji::import
