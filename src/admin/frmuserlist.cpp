#include "admin/frmuserlist.h"

#include <QHeaderView>

#include "shell/guard.h"
#include "shell/screens.h"
#include "store/dataenvironment.h"
#include "ui_frmuserlist.h"

namespace huji::admin {

frmuserlist::frmuserlist(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmuserlist>()) {
    ui_->setupUi(this);
    ui_->DataGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(ui_->Command1, &QPushButton::clicked, this, &frmuserlist::leave);
    showAccounts();
}

frmuserlist::~frmuserlist() {
    // The grid lets go of the model before the model goes.
    ui_->DataGrid1->setModel(nullptr);
}

void frmuserlist::showAccounts() {
    // When the register cannot be read the screen still opens, empty, so that "退出" leads back.
    runDatabaseWork(this, [&] { accounts_ = store::DataEnvironment1::open(store::RegisterTable::Users); });
    if (!accounts_) {
        return;
    }
    connect(accounts_.get(), &store::RegisterTableModel::readFailed, this,
            [this](const QString& message) { ShowMessage(this, message, kWarningTitle); });
    ui_->DataGrid1->setModel(accounts_.get());
}

void frmuserlist::leave() {
    leaveToIdle(this);
}

}  // namespace huji::admin
