#include "output/listscreen.h"

#include <QComboBox>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QtMath>
#include <algorithm>

#include "aids/firstpaint.h"
#include "output/listexport.h"
#include "output/plaincelldelegate.h"
#include "shell/guard.h"
#include "shell/mainmenus.h"
#include "shell/seams.h"
#include "ui_listscreen.h"

namespace huji::output {

namespace {
// Room a column gets beside its widest text, in characters' widths; a long address takes at most this
// share of the grid, so the columns after it stay in sight.
constexpr int kColumnPadding = 2;
constexpr double kWidestColumnShare = 0.4;
const QString kExportFilter = QStringLiteral("CSV 文件 (*.csv);;Excel 工作簿 (*.xlsx);;PDF 文件 (*.pdf)");
}  // namespace

QTableView* ListScreen::rowsGrid() const {
    return ui_->DataGrid1;
}
QLineEdit* ListScreen::findBox() const {
    return ui_->Text1;
}
QComboBox* ListScreen::shownCombo() const {
    return ui_->Combo1;
}
QLabel* ListScreen::shownCaption() const {
    return ui_->Label2;
}
QPushButton* ListScreen::closeButton() const {
    return ui_->Command1;
}
QPushButton* ListScreen::exportButton() const {
    return ui_->Command2;
}

ListScreen::ListScreen(const QString& name, const QString& caption, const Command& command,
                       std::optional<RowRecord> rowRecord)
    : ui_(std::make_unique<Ui::listscreen>()), rowRecord_(std::move(rowRecord)), name_(name) {
    ui_->setupUi(this);
    setObjectName(name);
    setWindowTitle(caption);
    QTableView* grid = rowsGrid();
    grid->horizontalHeader()->setFont(grid->font());
    grid->verticalHeader()->setFont(grid->font());
    // Fixed row heights: the grid never has to measure a million rows; columns are measured on the rows
    // in sight only.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setResizeContentsPrecision(0);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setItemDelegate(new PlainCellDelegate(grid));
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setSortIndicatorShown(true);
    grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(closeButton(), &QPushButton::clicked, this, &ListScreen::leave);
    connect(exportButton(), &QPushButton::clicked, this, &ListScreen::exportShown);
    connect(findBox(), &QLineEdit::textChanged, this, &ListScreen::find);
    connect(shownCombo(), &QComboBox::currentIndexChanged, this, &ListScreen::showMovedOut);
    connect(grid->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, &ListScreen::orderBy);
    // Styles differ in whether a double click also activates; a row opens its record once either way.
    connect(grid, &QTableView::activated, this, &ListScreen::openRow);
    connect(grid, &QTableView::doubleClicked, this, &ListScreen::openRow);
    setFocusProxy(findBox());
    bind(command);
    // Only the households and persons keep their rows when they move out.
    const bool flagged = model_ && model_->columns().contains(QStringLiteral("是否已迁出"));
    shownCaption()->setVisible(flagged);
    shownCombo()->setVisible(flagged);
}

ListScreen::~ListScreen() {
    // The grid goes before the model it shows; letting go of the model first would lay out its
    // headings once more for nothing.
    delete rowsGrid();
}

void ListScreen::bind(const Command& command) {
    // The rows are read afresh from the register each time a list opens. When it cannot be read the
    // operator is told and gets an empty list that "关闭" still leaves.
    runDatabaseWork(this, [&] { model_ = command(); });
    if (!model_) {
        return;
    }
    // Pages are read while the grid paints; the message waits until the painting is over.
    connect(model_.get(), &store::RegisterTableModel::readFailed, this, &ListScreen::reportReadFailure,
            Qt::QueuedConnection);
    rowsGrid()->setModel(model_.get());
    // More rows join as the grid scrolls to its last; Ctrl+End goes to the list's last row.
    rowsGrid()->installEventFilter(this);
    if (!model_->counted()) {
        afterFirstPaint(rowsGrid()->viewport(), this, [this] { countRows(); });
    }
}

void ListScreen::countRows() {
    if (model_ && runDatabaseWork(this, [&] { model_->count(); })) {
        showCount();
    }
}

bool ListScreen::showAllRows() {
    return model_ && runDatabaseWork(this, [&] { model_->showAllRows(); });
}

bool ListScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rowsGrid() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_End && key->modifiers().testFlag(Qt::ControlModifier)) {
            showAllRows();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ListScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    viewChanged();
}

void ListScreen::hideEvent(QHideEvent* event) {
    if (hasMainMenus()) {
        mainMenus().SetCountText(QString());
    }
    QWidget::hideEvent(event);
}

void ListScreen::viewChanged() {
    showCount();
    fitColumns();
}

void ListScreen::showCount() {
    if (!isVisible() || !hasMainMenus()) {
        return;
    }
    // The count is the whole list's, however many of its rows have joined the grid; until the list is
    // counted, none is shown.
    const std::optional<int> rows = model_ ? model_->counted() : std::optional<int>(0);
    mainMenus().SetCountText(rows ? QStringLiteral("共 %1 条").arg(*rows) : QString());
}

void ListScreen::fitColumns() {
    QTableView* grid = rowsGrid();
    if (!model_) {
        return;
    }
    // Measured on the rows in sight, never on the whole table; their texts straight from the model in
    // the grid's font: a cell's full layout per text would cost more than painting them.
    const QFontMetrics metrics = grid->fontMetrics();
    if (!gridAdvances_ || gridAdvances_->font() != grid->font()) {
        gridAdvances_.emplace(grid->font(), QFontMetricsF(grid->font(), grid));
    }
    const int cellMargin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const int padding = kColumnPadding * metrics.averageCharWidth();
    const int widest = std::max(100, static_cast<int>(grid->viewport()->width() * kWidestColumnShare));
    const int first = std::max(0, grid->rowAt(0));
    const int inSight = grid->rowAt(grid->viewport()->height() - 1);
    const int last = inSight >= 0 ? inSight : model_->rowCount() - 1;
    for (int column = 0; column < model_->columnCount(); ++column) {
        int content = grid->horizontalHeader()->sectionSizeHint(column);
        for (int row = first; row <= last; ++row) {
            const QString text = model_->data(model_->index(row, column)).toString();
            content = std::max(content, qCeil(gridAdvances_->width(text)) + cellMargin);
        }
        grid->setColumnWidth(column, std::min(content + padding, widest));
    }
}

void ListScreen::setView(const store::ListView& view) {
    if (runDatabaseWork(this, [&] { model_->setView(view); })) {
        viewChanged();
    }
}

void ListScreen::find(const QString& text) {
    if (!model_) {
        return;
    }
    store::ListView view = model_->view();
    view.find = text.trimmed();
    setView(view);
}

void ListScreen::orderBy(int column, Qt::SortOrder order) {
    if (!model_) {
        return;
    }
    store::ListView view = model_->view();
    view.sortColumn = column;
    view.descending = order == Qt::DescendingOrder;
    setView(view);
}

void ListScreen::showMovedOut(int choice) {
    if (!model_) {
        return;
    }
    static constexpr store::MovedOutRows kChoices[] = {store::MovedOutRows::All, store::MovedOutRows::Staying,
                                                       store::MovedOutRows::MovedOut};
    store::ListView view = model_->view();
    view.movedOut = kChoices[std::clamp(choice, 0, 2)];
    setView(view);
}

QString ListScreen::keyAt(int row) const {
    const int keyColumn = static_cast<int>(model_->columns().indexOf(rowRecord_->keyColumn));
    return model_->data(model_->index(row, keyColumn)).toString();
}

void ListScreen::openRow(const QModelIndex& index) {
    if (!rowRecord_ || !model_ || !index.isValid() || !isVisible() || !hasMainMenus()) {
        return;
    }
    const QString key = keyAt(index.row());
    if (key.isEmpty()) {
        return;
    }
    // The record's screen takes the place of a stand-in, so the list itself waits hidden, as it is, and
    // comes back once the record's screen is gone (closed or left after a change).
    auto* standIn = new QWidget(this);
    standIn->hide();
    const QList<QMdiSubWindow*> before = mainMenus().workspace()->subWindowList();
    openRecord(rowRecord_->kind, standIn, key);
    QMdiSubWindow* record = nullptr;
    for (QMdiSubWindow* frame : mainMenus().workspace()->subWindowList()) {
        if (!before.contains(frame)) {
            record = frame;
        }
    }
    standIn->deleteLater();
    if (record == nullptr) {
        return;
    }
    away_ = placeNow(key);
    // One working screen at a time: while away the list answers to no name.
    setObjectName(QString());
    hideScreen(this);
    connect(record, &QObject::destroyed, this, &ListScreen::comeBack);
}

ListScreen::Place ListScreen::placeNow(const QString& key) const {
    const QTableView* grid = rowsGrid();
    const QModelIndex current = grid->currentIndex();
    return {key, current.row(), std::max(0, current.column()), std::max(0, grid->rowAt(0)),
            grid->horizontalScrollBar()->value()};
}

void ListScreen::comeBack() {
    // The main window's own closing takes its screens down too: nothing comes back then.
    if (!away_ || !hasMainMenus()) {
        return;
    }
    const Place place = *away_;
    away_.reset();
    setObjectName(name_);
    unhideScreen(this);
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        mainMenus().workspace()->setActiveSubWindow(frame);
    }
    mainMenus().LockMainMenus();
    mainMenus().SetStatusText(rowRecord_->statusText);
    // The record may have changed, or left the register: every row is read again as it now is.
    if (runDatabaseWork(this, [&] { model_->refresh(); })) {
        viewChanged();
        returnTo(place);
    }
    rowsGrid()->setFocus();
}

void ListScreen::returnTo(const Place& place) {
    QTableView* grid = rowsGrid();
    const int rows = model_->rowCount();
    if (rows == 0) {
        return;
    }
    grid->doItemsLayout();
    grid->scrollTo(model_->index(std::clamp(place.topRow, 0, rows - 1), 0), QAbstractItemView::PositionAtTop);
    grid->horizontalScrollBar()->setValue(place.horizontalScroll);
    // Made current, the row is selected, and brought into sight should its order have moved it.
    grid->setCurrentIndex(model_->index(rowOf(place), std::min(place.column, model_->columnCount() - 1)));
}

int ListScreen::rowOf(const Place& place) const {
    const int rows = model_->rowCount();
    const int row = std::clamp(place.row, 0, rows - 1);
    for (int distance = 0; distance <= store::RegisterTableModel::kPageRows; ++distance) {
        for (const int near : {row - distance, row + distance}) {
            if (near >= 0 && near < rows && keyAt(near) == place.key) {
                return near;
            }
        }
    }
    return row;
}

void ListScreen::exportShown() {
    if (!model_) {
        return;
    }
    const QString path =
        seams().saveFileName(this, QStringLiteral("导出"), windowTitle() + QStringLiteral(".csv"), kExportFilter);
    // Every row of the list is written, and counted as it is.
    if (path.isEmpty() || !showAllRows()) {
        return;
    }
    QList<double> widths;
    for (int column = 0; column < model_->columnCount(); ++column) {
        widths << rowsGrid()->columnWidth(column);
    }
    if (exportList(this, *model_, windowTitle(), path, widths)) {
        ShowMessage(this, QStringLiteral("已导出 %1 条").arg(model_->rowCount()), kNoticeTitle);
    }
}

void ListScreen::reportReadFailure(const QString& message) {
    // Scrolling asks for many cells at once; one message for the whole screen is enough.
    if (readFailureShown_) {
        return;
    }
    readFailureShown_ = true;
    ShowMessage(this, message, kWarningTitle);
}

void ListScreen::leave() {
    leaveToIdle(this);
}

frmhlist::frmhlist()
    : ListScreen(QStringLiteral("frmhlist"), QStringLiteral("户口列表"),
                 std::bind_front(&store::DataEnvironment1::open, store::RegisterTable::Households,
                                 store::ModelReading{store::RowsShown::FirstPageFirst}),
                 RowRecord{RecordKind::Household, QStringLiteral("户号"), QStringLiteral("户口列表")}) {}
frmplist::frmplist()
    : ListScreen(QStringLiteral("frmplist"), QStringLiteral("人口列表"),
                 std::bind_front(&store::DataEnvironment1::open, store::RegisterTable::Persons,
                                 store::ModelReading{store::RowsShown::FirstPageFirst}),
                 RowRecord{RecordKind::Person, QStringLiteral("身份证号"), QStringLiteral("人口列表")}) {}
frmyqh::frmyqh()
    : ListScreen(QStringLiteral("frmyqh"), QStringLiteral("已迁出户列表"),
                 std::bind_front(&store::DataEnvironment1::open, store::RegisterTable::MovedOutHouseholds,
                                 store::ModelReading{store::RowsShown::FirstPageFirst})) {}
frmyqr::frmyqr()
    : ListScreen(QStringLiteral("frmyqr"), QStringLiteral("已迁出人列表"),
                 std::bind_front(&store::DataEnvironment1::open, store::RegisterTable::MovedOutPersons,
                                 store::ModelReading{store::RowsShown::FirstPageFirst})) {}

}  // namespace huji::output
