#include "admin/frmuserlist.h"

#include <QHeaderView>

#include "shell/guard.h"
#include "shell/screens.h"
#include "store/dataenvironment.h"
#include "ui_frmuserlist.h"

namespace huji::admin {

frmuserlist::frmuserlist(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmuserlist>()) {
    ui_->setupUi(this);
    accountsGrid()->horizontalHeader()->setStretchLastSection(true);
    connect(leaveButton(), &QPushButton::clicked, this, &frmuserlist::leave);
    showAccounts();
}

frmuserlist::~frmuserlist() {
    // The grid lets go of the model before the model goes.
    accountsGrid()->setModel(nullptr);
}

QTableView* frmuserlist::accountsGrid() const {
    return ui_->DataGrid1;
}
QPushButton* frmuserlist::leaveButton() const {
    return ui_->Command1;
}

void frmuserlist::showAccounts() {
    // When the register cannot be read the screen still opens, empty, so that "退出" leads back.
    runDatabaseWork(this, [&] { accounts_ = store::DataEnvironment1::open(store::RegisterTable::Users); });
    if (!accounts_) {
        return;
    }
    connect(accounts_.get(), &store::RegisterTableModel::readFailed, this,
            [this](const QString& message) { ShowMessage(this, message, kWarningTitle); });
    accountsGrid()->setModel(accounts_.get());
}

void frmuserlist::leave() {
    leaveToIdle(this);
}

}  // namespace huji::admin
