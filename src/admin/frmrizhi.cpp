/*
 * Shows the operator log page by page, narrowed by typed filters, with the current row written out
 * whole in a pane below the grid. A search turns the boxes into one Filter and gives it to model_,
 * whose signals then drive the rest: a reset refits the columns and the pane, and added rows
 * update the count and may widen columns. The export reads the log again under the model's filter,
 * so it also holds rows not yet scrolled to. Input that is not a date stops a search before the
 * model is touched.
 */
#include "admin/frmrizhi.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "documents/tableexport.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "shell/session.h"

namespace huji::admin {

namespace {

const QString kAnyKind = QStringLiteral("（全部）");
const QString kDateForm = QStringLiteral("yyyy-M-d");
// 序号, 时间 and 操作 are short by their form; the others hold what was typed, of any length.
constexpr int kFreeTextColumns[] = {2, 3, 5, 6};
constexpr double kFreeTextShare = 0.25;
// Room beside a column's widest text, in average characters, so that neighbouring texts do not touch.
constexpr int kColumnPadding = 2;
constexpr int kPaneLines = 6;

QLineEdit* box(QWidget* parent, const char* name, const QString& hint) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(hint);
    return edit;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

frmrizhi::frmrizhi(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmrizhi"));
    setWindowTitle(QStringLiteral("操作日志"));
    from_ = box(this, "Text1", QStringLiteral("如 2026-1-5"));
    to_ = box(this, "Text2", QStringLiteral("如 2026-12-31"));
    user_ = box(this, "Text3", QString());
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("Combo1"));
    // Has to stay the first entry: typedFilter() takes index 0 to mean that no kind was chosen.
    kind_->addItem(kAnyKind);
    kind_->addItems(store::oplog::kinds::all());
    record_ = box(this, "Text4", QStringLiteral("户号、身份证号或用户名"));
    auto* search = button(this, "Command1", QStringLiteral("查询"));
    auto* exportCsv = button(this, "Command2", QStringLiteral("导出CSV"));
    auto* close = button(this, "Command3", QStringLiteral("关闭"));

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("起始日期："), this), 0, 0);
    filters->addWidget(from_, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("截止日期："), this), 0, 2);
    filters->addWidget(to_, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("用户："), this), 0, 4);
    filters->addWidget(user_, 0, 5);
    filters->addWidget(new QLabel(QStringLiteral("操作："), this), 1, 0);
    filters->addWidget(kind_, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("对象："), this), 1, 2);
    filters->addWidget(record_, 1, 3, 1, 3);
    filters->addWidget(search, 1, 6);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DataGrid1"));
    // The view does not own the model, which is a member of the screen; the destructor relies on
    // this.
    grid_->setModel(&model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setWordWrap(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // Fixed row heights: the grid never has to measure every row it has read.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->verticalHeader()->hide();

    pane_ = new QPlainTextEdit(this);
    pane_->setObjectName(QStringLiteral("Text5"));
    pane_->setReadOnly(true);
    pane_->setTabChangesFocus(true);
    pane_->setPlaceholderText(QStringLiteral("选中一条记录，这里显示它的全部内容"));
    pane_->setMinimumHeight(pane_->fontMetrics().lineSpacing() * 3);
    auto* rowsAndPane = new QSplitter(Qt::Vertical, this);
    rowsAndPane->setChildrenCollapsible(false);
    rowsAndPane->addWidget(grid_);
    rowsAndPane->addWidget(pane_);
    rowsAndPane->setStretchFactor(0, 1);
    // The rows start large and the pane about six lines high. With the stretch factor above,
    // height gained by the window goes to the rows, and the operator can drag the border between
    // them.
    rowsAndPane->setSizes({400, pane_->fontMetrics().lineSpacing() * kPaneLines});
    // Read in the order the screen reads: the filters, the rows and the row shown whole, then the
    // buttons below them.
    setTabOrder(search, grid_);
    setTabOrder(grid_, pane_);

    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("Label1"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(count_);
    buttons->addStretch();
    buttons->addWidget(exportCsv);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(rowsAndPane, 1);
    layout->addLayout(buttons);
    resize(900, 560);

    connect(search, &QPushButton::clicked, this, &frmrizhi::searchClicked);
    connect(exportCsv, &QPushButton::clicked, this, &frmrizhi::exportClicked);
    connect(close, &QPushButton::clicked, this, &frmrizhi::closeClicked);
    for (QLineEdit* edit : {from_, to_, user_, record_}) {
        connect(edit, &QLineEdit::returnPressed, this, &frmrizhi::searchClicked);
    }
    // Queued, so the message box opens only after the model has returned from the failed read. A
    // box opened directly would run its event loop in the middle of that read, and the grid could
    // call the model again.
    connect(
        &model_, &store::OperatorLogModel::readFailed, this,
        [this](const QString& message) { ShowMessage(this, message, kWarningTitle); }, Qt::QueuedConnection);
    connect(&model_, &QAbstractItemModel::rowsInserted, this, &frmrizhi::showCount);
    connect(&model_, &QAbstractItemModel::rowsInserted, this, [this] { fitColumns(false); });
    // A new search may bring shorter texts, so a reset fits the widths afresh, while rows added by
    // scrolling can only widen them.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { fitColumns(true); });
    // A reset clears the current row without currentRowChanged being emitted, so without this
    // connection the pane would go on showing a row of the previous search.
    connect(&model_, &QAbstractItemModel::modelReset, this, &frmrizhi::showCurrentRow);
    // setModel() gives the view a new selection model, so this connection has to come after it;
    // setting another model later would need it made again.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &frmrizhi::showCurrentRow);
    // The first search has no filter, so the screen opens on the whole log. It comes after the
    // connections, so that its signals are handled like those of any later search.
    runDatabaseWork(this, [&] { model_.setFilter({}); });
    showCount();
    from_->setFocus();
}

frmrizhi::~frmrizhi() {
    // The grid is a child widget, deleted by QWidget's destructor after the member model_ is
    // already gone. Letting go of the model here keeps the grid from outliving a model it still
    // uses.
    grid_->setModel(nullptr);
}

// The outer optional tells whether the box could be read, the inner one whether it sets a limit.
// An empty box gives a present outer value with no date inside, "2026-1-5" gives that day, and
// "2026-2-30" gives nullopt after the message, with the text selected for retyping.
std::optional<std::optional<QDate>> frmrizhi::typedDate(QLineEdit* box) {
    const QString typed = box->text().trimmed();
    if (typed.isEmpty()) {
        return std::optional<QDate>();
    }
    const QDate date = QDate::fromString(typed, kDateForm);
    if (!date.isValid()) {
        ShowMessage(this, QStringLiteral("日期应写成“年-月-日”，例如 2026-1-5"), kWarningTitle);
        box->setFocus();
        box->selectAll();
        return std::nullopt;
    }
    return std::optional<QDate>(date);
}

std::optional<store::oplog::Filter> frmrizhi::typedFilter() {
    const auto from = typedDate(from_);
    // Returning before the second box is read keeps two wrong dates from raising two messages at
    // once.
    if (!from) {
        return std::nullopt;
    }
    const auto to = typedDate(to_);
    if (!to) {
        return std::nullopt;
    }
    store::oplog::Filter filter;
    // Takes off the outer optional only: filter.from stays empty when the box was empty.
    filter.from = *from;
    filter.to = *to;
    filter.user = user_->text().trimmed();
    filter.kind = kind_->currentIndex() > 0 ? kind_->currentText() : QString();
    filter.record = record_->text().trimmed();
    return filter;
}

void frmrizhi::searchClicked() {
    const std::optional<store::oplog::Filter> filter = typedFilter();
    if (!filter) {
        return;
    }
    // The filter is replaced only when the boxes could be read; after a wrong date the rows of the
    // last search stay on show.
    runDatabaseWork(this, [&] { model_.setFilter(*filter); });
    // A reset does not call showCount(), and a search that finds nothing adds no rows, so the
    // count has to be refreshed here.
    showCount();
}

void frmrizhi::showCount() {
    // Counts the rows read so far and not all that match; the words about scrolling appear while
    // the model can still fetch more.
    count_->setText(QStringLiteral("已显示 %1 条%2")
                        .arg(model_.rowCount())
                        .arg(model_.canFetchMore({}) ? QStringLiteral("（向下滚动可显示更多）") : QString()));
}

void frmrizhi::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The share the free-text columns may take is known once the grid has its width.
    fitColumns(true);
}

// With afresh the columns take the width their texts need now; without it they can only grow.
void frmrizhi::fitColumns(bool afresh) {
    QHeaderView* header = grid_->horizontalHeader();
    // Asked as of any view: a table view keeps its own measure protected.
    const QAbstractItemView* view = grid_;
    const int padding = kColumnPadding * grid_->fontMetrics().averageCharWidth();
    // A quarter of the grid's width, but at least 100 pixels: a viewport of 880 gives 220, while
    // one of 300 would give 75 and is raised to 100.
    const int freeTextWidest = std::max(100, static_cast<int>(grid_->viewport()->width() * kFreeTextShare));
    // The details take what is left.
    for (int column = 0; column + 1 < model_.columnCount(); ++column) {
        // The larger of the texts and the heading decides, so a column of short texts still shows
        // its title.
        int wanted = std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column)) + padding;
        if (std::find(std::begin(kFreeTextColumns), std::end(kFreeTextColumns), column) != std::end(kFreeTextColumns)) {
            wanted = std::min(wanted, freeTextWidest);
        }
        // More rows read never narrow a column the operator is reading.
        grid_->setColumnWidth(column, afresh ? wanted : std::max(wanted, grid_->columnWidth(column)));
    }
}

void frmrizhi::showCurrentRow() {
    // An invalid index has row -1, which empties the pane, as after a search that has just cleared
    // the current row.
    const int row = grid_->currentIndex().row();
    pane_->setPlainText(row >= 0 && row < model_.rows().size() ? store::OperatorLogModel::wholeRow(model_.rows()[row])
                                                               : QString());
}

void frmrizhi::exportClicked() {
    const QString path = seams().saveFileName(this, QStringLiteral("导出为 CSV 文件"), QStringLiteral("操作日志.csv"),
                                              QStringLiteral("CSV 文件 (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    // Written beside the chosen file and renamed by commit(), so an export that fails leaves an
    // earlier file of that name as it was. QSaveFile remembers a failed write and makes commit()
    // return false, which is why the single writes are not checked.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ShowMessage(this, QStringLiteral("无法写入文件：%1").arg(path), kWarningTitle);
        return;
    }
    // The byte-order mark makes spreadsheet programs read the Chinese text as UTF-8.
    file.write("\xEF\xBB\xBF");
    file.write(tableexport::csvLine(store::OperatorLogModel::columnNames()));
    qint64 rows = 0;
    const bool read = runDatabaseWork(this, [&] {
        // Uses the filter of the last search made, not what has been typed in the boxes since, so
        // the file matches the rows on the screen.
        store::forEachLogRow(model_.filter(), [&](const store::oplog::Row& row) {
            file.write(tableexport::csvLine(store::OperatorLogModel::cells(row)));
            ++rows;
        });
    });
    if (!read) {
        // A log read only in part must not be committed as a complete export.
        file.cancelWriting();
        return;
    }
    if (!file.commit()) {
        ShowMessage(this, QStringLiteral("无法写入文件：%1").arg(path), kWarningTitle);
        return;
    }
    // Logged after commit(), so the row tells of a file that exists, and after the reading, so the
    // export does not contain its own row. The path is put in last, so a percent sign in it is not
    // taken for a place to fill.
    logOutsideWork(this,
                   {store::oplog::kinds::kExport, QString(), QString(),
                    QStringLiteral("操作日志，共 %1 条；文件：%2").arg(rows).arg(QDir::toNativeSeparators(path))});
    ShowMessage(this, QStringLiteral("操作日志已导出到：%1").arg(path), kNoticeTitle);
}

void frmrizhi::closeClicked() {
    leaveToIdle(this);
}

}  // namespace huji::admin
