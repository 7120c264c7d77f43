/*
 * Empties part of the database in stages that can each stop it: the admin's initial password hash
 * is fetched when the accounts are to be recreated, a backup copy is written, and then the
 * subclass's clear() runs on a newly opened connection. A stage that fails ends clearData() with
 * the dialog still open, so the clerk can try again or keep the data. Keeping the data and a
 * finished clearing both discard the dialog and give the main window back through
 * restoreMainWindow().
 */
#include "admin/clearingdialog.h"

#include "shell/guard.h"
#include "shell/mainmenus.h"
#include "shell/pictures.h"
#include "shell/screens.h"
#include "store/backups.h"
#include "store/settings.h"
#include "ui_ClearingDialog.h"

namespace huji::admin {

namespace {
const QString kUnchanged = QStringLiteral("数据库中的数据没有改变。");
}

ClearingDialog::ClearingDialog(const Wording& wording, Accounts accounts)
    : ui_(std::make_unique<Ui::ClearingDialog>()), done_(wording.done), accounts_(accounts) {
    ui_->setupUi(this);
    setObjectName(wording.name);
    setWindowTitle(wording.caption);
    warningLabel()->setText(wording.warning);
    pictureLabel()->setPixmap(pictures::warning());
    connect(keepButton(), &QPushButton::clicked, this, &ClearingDialog::keepData);
    connect(clearButton(), &QPushButton::clicked, this, &ClearingDialog::clearData);
}

ClearingDialog::~ClearingDialog() = default;

QLabel* ClearingDialog::warningLabel() const {
    return ui_->Label1;
}
QLabel* ClearingDialog::pictureLabel() const {
    return ui_->Image1;
}
QPushButton* ClearingDialog::keepButton() const {
    return ui_->Command1;
}
QPushButton* ClearingDialog::clearButton() const {
    return ui_->Command2;
}

void ClearingDialog::keepData() {
    discardDialog(this);
    restoreMainWindow();
}

void ClearingDialog::clearData() {
    // Stays empty when the accounts are kept; clear() is handed a hash only for
    // Accounts::Recreated.
    QString adminPasswordHash;
    if (accounts_ == Accounts::Recreated) {
        const std::optional<QString> hash = store::initialAdminPasswordHash();
        if (!hash) {
            // Without it the recreated "admin" could never log in again.
            ShowMessage(
                this,
                QStringLiteral("没有设置 admin 的初始密码（InitialAdminPassword），不能清空用户数据。\n") + kUnchanged,
                kWarningTitle);
            return;
        }
        adminPasswordHash = *hash;
    }
    // Without a copy there would be no way back from a mistaken clearing: no copy, no clearing.
    const bool copied = runDatabaseWork(this, [&] {
        try {
            store::backups::writeCopy(store::backups::Kind::BeforeClearing, seams().now());
        } catch (const store::StoreError& error) {
            // Rethrown with the cause in the middle: the clerk reads that nothing was cleared,
            // then why the copy failed, then that the data is unchanged.
            throw store::StoreError(QStringLiteral("清空前的自动备份没有成功，因此没有清空。\n") + error.message() +
                                    QLatin1Char('\n') + kUnchanged);
        }
    });
    if (!copied) {
        return;
    }
    const bool done = runDatabaseWork(this, [&] {
        try {
            store::Connection db = store::OpenDatabase();
            clear(db, adminPasswordHash);
        } catch (const store::StoreError& error) {
            // The added sentence is true only as long as clear() is one transaction: an override
            // that commits in parts would make it false.
            throw store::StoreError(error.message() + QLatin1Char('\n') + kUnchanged);
        }
    });
    if (!done) {
        return;
    }
    // The notice gets the main window as its parent because the dialog is discarded before it
    // shows. done_ is read after discardDialog(), so that call must not destroy the object at
    // once.
    QWidget* mainWindow = mainMenus().window();
    discardDialog(this);
    ShowMessage(mainWindow, done_, kNoticeTitle);
    restoreMainWindow();
}

void ClearingDialog::restoreMainWindow() {
    MainMenus& menus = mainMenus();
    menus.setMainWindowEnabled(true);
    menus.RestoreMainMenus();
    menus.setExitButtonEnabled(true);
}

}  // namespace huji::admin
