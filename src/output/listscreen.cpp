#include "output/listscreen.h"

#include <QHeaderView>

#include "shell/guard.h"
#include "shell/screens.h"
#include "ui_listscreen.h"

namespace huji::output {

ListScreen::ListScreen(const QString& name, const QString& caption, const Command& command)
    : ui_(std::make_unique<Ui::listscreen>()) {
    ui_->setupUi(this);
    setObjectName(name);
    setWindowTitle(caption);
    ui_->DataGrid1->horizontalHeader()->setFont(ui_->DataGrid1->font());
    ui_->DataGrid1->verticalHeader()->setFont(ui_->DataGrid1->font());
    // Fixed row heights: the grid never has to measure a million rows.
    ui_->DataGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui_->DataGrid1->verticalHeader()->setDefaultSectionSize(ui_->DataGrid1->fontMetrics().height() + 6);
    connect(ui_->Command1, &QPushButton::clicked, this, &ListScreen::leave);
    bind(command);
}

ListScreen::~ListScreen() = default;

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
    ui_->DataGrid1->setModel(model_.get());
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
                 std::bind_front(&store::DataEnvironment1::open, store::RegisterTable::Households)) {}
frmplist::frmplist()
    : ListScreen(QStringLiteral("frmplist"), QStringLiteral("人口列表"),
                 std::bind_front(&store::DataEnvironment1::open, store::RegisterTable::Persons)) {}
frmyqh::frmyqh()
    : ListScreen(QStringLiteral("frmyqh"), QStringLiteral("已迁出户列表"),
                 std::bind_front(&store::DataEnvironment1::open, store::RegisterTable::MovedOutHouseholds)) {}
frmyqr::frmyqr()
    : ListScreen(QStringLiteral("frmyqr"), QStringLiteral("已迁出人列表"),
                 std::bind_front(&store::DataEnvironment1::open, store::RegisterTable::MovedOutPersons)) {}

}  // namespace huji::output
