/*
 * Shows one record's logged operations in a dialog's table and gives a record screen the button
 * that opens it. Both a click and F8 end in the button's clicked signal, whose handler asks the
 * screen's callback which record is shown at that moment and creates the dialog for it. The dialog
 * reads the log once, in its constructor, so operations logged while it is open do not appear in
 * it.
 */
#include "aids/recordhistory.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "shell/guard.h"
#include "store/connection.h"

namespace huji {

namespace {

// The headings stand in the order in which cells() returns a row's values, and the table takes its
// column count from this list. A new column needs an entry in both.
const QStringList kColumns = {QStringLiteral("时间"), QStringLiteral("用户"), QStringLiteral("工作站"),
                              QStringLiteral("操作"), QStringLiteral("详情")};

QStringList cells(const store::oplog::Row& row) {
    return {row.time, row.user, row.workstation, row.kind, row.details};
}

}  // namespace

frmlishi::frmlishi(store::oplog::RecordKind kind, const QString& key, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmlishi"));
    setWindowTitle(QStringLiteral("历史记录：%1").arg(key));
    // The dialog deletes itself when closed, so it must be created with new and not deleted by its
    // opener.
    setAttribute(Qt::WA_DeleteOnClose);
    grid_ = new QTableWidget(0, static_cast<int>(kColumns.size()), this);
    grid_->setObjectName(QStringLiteral("DataGrid1"));
    grid_->setHorizontalHeaderLabels(kColumns);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("Command1"));
    // A push button in a dialog is auto-default unless told otherwise, and Enter could then press
    // it.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("Label1"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(note);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    resize(760, 360);

    QList<store::oplog::Row> rows;
    runOnRegister(this, [&](store::Connection& db) { rows = store::oplog::history(db, kind, key); });
    // The rows must exist before the loop, as setItem() ignores a position outside the table. The
    // table owns the items it is given.
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList values = cells(rows[r]);
        for (int c = 0; c < values.size(); ++c) {
            grid_->setItem(r, c, new QTableWidgetItem(values[c]));
        }
    }
    grid_->resizeColumnsToContents();
    note->setText(rows.isEmpty() ? QStringLiteral("操作日志中没有此记录的操作")
                                 : QStringLiteral("共 %1 条").arg(rows.size()));
    grid_->setFocus();
}

void offerRecordHistory(QWidget* screen, QAbstractButton* firstOfRow, int left,
                        std::function<HistoryRecord()> shownRecord) {
    auto* history = new QPushButton(QStringLiteral("历史记录"), firstOfRow->parentWidget());
    history->setObjectName(QStringLiteral("CommandHistory"));
    history->setAutoDefault(false);
    history->setToolTip(QStringLiteral("查看此记录在操作日志中的全部操作（F8）"));
    history->setGeometry(left, firstOfRow->y(), firstOfRow->width(), firstOfRow->height());
    history->setFont(firstOfRow->font());
    // Qt moves a widget in the tab order only after one that takes focus itself.
    QWidget* before = firstOfRow->previousInFocusChain();
    // The focus chain is a ring, so coming back to firstOfRow bounds the walk.
    while (before != firstOfRow && before->focusPolicy() == Qt::NoFocus) {
        before = before->previousInFocusChain();
    }
    QWidget::setTabOrder(before, history);
    // The key belongs to the screen: in the main window only the screen with the focus answers it.
    auto* key = new QShortcut(QKeySequence(Qt::Key_F8), screen);
    key->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(key, &QShortcut::activated, history, &QPushButton::click);
    // The callback is copied into the connection and runs at each click, so what it refers to must
    // live as long as the screen. With screen as context, the connection ends when the screen is
    // destroyed.
    QObject::connect(history, &QPushButton::clicked, screen, [screen, shownRecord] {
        const HistoryRecord record = shownRecord();
        auto* dialog = new frmlishi(record.kind, record.key, screen);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->open();
    });
}

}  // namespace huji
