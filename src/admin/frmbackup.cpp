/*
 * Takes the operator from a source file to a destination file and hands both to backupCopy(). The
 * two text boxes carry the state between the steps: the choosing slots fill them, and
 * copyDatabase() reads its paths from them and not from the dialogs. A source has to be chosen
 * before a destination, and both before the copy. A copy that succeeds is logged and then
 * announced; one that fails shows the returned message and leaves the screen open with both names
 * in place.
 */
#include "admin/frmbackup.h"

#include <QDir>
#include <QLineEdit>

#include "admin/backupcopy.h"
#include "shell/guard.h"
#include "shell/pictures.h"
#include "shell/screens.h"
#include "shell/session.h"
#include "store/backend.h"
#include "store/paths.h"
#include "store/theregister.h"
#include "ui_frmbackup.h"

namespace huji::admin {

namespace {
const QString kDatabaseFiles = QStringLiteral("数据库文件(*.mdb)");
constexpr int kBackupButton = 4;

// Long paths show their beginning, where the drive and folders are; the box is read-only, so the operator
// can still scroll to the end, and its tooltip holds the whole path.
void showFileName(QLineEdit* box, const QString& fileName) {
    box->setText(fileName);
    // setText() leaves the cursor at the end, which would scroll a long path to its last part, so
    // this has to follow it.
    box->setCursorPosition(0);
    box->setToolTip(fileName);
}
}  // namespace

frmbackup::frmbackup(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::frmbackup>()),
      commonDialog1_(kDatabaseFiles),
      commonDialog2_(kDatabaseFiles, QStringLiteral("dbbackup.mdb")) {
    ui_->setupUi(this);
    pictureLabel()->setPixmap(pictures::toolbarIcon(kBackupButton).pixmap(32, 32));
    connect(chooseSourceButton(), &QPushButton::clicked, this, &frmbackup::chooseSource);
    connect(chooseDestinationButton(), &QPushButton::clicked, this, &frmbackup::chooseDestination);
    connect(backUpButton(), &QPushButton::clicked, this, &frmbackup::copyDatabase);
    connect(closeButton(), &QPushButton::clicked, this, &frmbackup::leave);
}

frmbackup::~frmbackup() = default;

QLabel* frmbackup::pictureLabel() const {
    return ui_->Image1;
}
QPushButton* frmbackup::chooseSourceButton() const {
    return ui_->Command1;
}
QPushButton* frmbackup::chooseDestinationButton() const {
    return ui_->Command2;
}
QPushButton* frmbackup::backUpButton() const {
    return ui_->Command3;
}
QPushButton* frmbackup::closeButton() const {
    return ui_->Command4;
}
QLineEdit* frmbackup::sourceBox() const {
    return ui_->Text1;
}
QLineEdit* frmbackup::destinationBox() const {
    return ui_->Text2;
}

void frmbackup::chooseSource() {
    // A workstation of a server register has no register file for the dialog to find: the
    // register's name in the data directory stands for the server's.
    bool onServer = false;
    // The lambda hands its answer out through onServer. When the question to the backend fails,
    // the slot ends here and the source box keeps what it held.
    if (!runDatabaseWork(this, [&] { onServer = store::registerBackend().isServer(); })) {
        return;
    }
    if (onServer && AskQuestion(this, QStringLiteral("户籍数据库在服务器上。要备份服务器上的户籍数据库吗？"),
                                QStringLiteral("备份数据库"), QStringLiteral("服务器上的户籍数据库"),
                                QStringLiteral("选择其他文件"))) {
        // The box gets the local register path even though the data is on the server; backupCopy()
        // recognises that name and takes the snapshot from there.
        showFileName(sourceBox(), store::registerPath());
        return;
    }
    commonDialog1_.showOpen(this);
    showFileName(sourceBox(), commonDialog1_.fileName());
}

void frmbackup::chooseDestination() {
    if (sourceBox()->text().isEmpty()) {
        ShowMessage(this, QStringLiteral("请先选择数据库文件"), kWarningTitle);
        return;
    }
    commonDialog2_.showSave(this);
    // The dialog starts out holding "dbbackup.mdb", so even a first dialog that is cancelled puts
    // that name in the box, and copyDatabase() then writes to dbbackup.mdb in the data directory.
    showFileName(destinationBox(), commonDialog2_.fileName());
}

void frmbackup::copyDatabase() {
    if (sourceBox()->text().isEmpty()) {
        ShowMessage(this, QStringLiteral("请选择数据库源文件"), kWarningTitle);
        return;
    }
    if (destinationBox()->text().isEmpty()) {
        ShowMessage(this, QStringLiteral("请选择备份数据库存放目录"), kWarningTitle);
        return;
    }
    // Both names are made absolute first, so the copy, the log row and the data directory agree on
    // the same two files whatever the process's working directory is.
    const QString source = resolveInDataDirectory(sourceBox()->text());
    const QString destination = resolveInDataDirectory(destinationBox()->text());
    const std::optional<QString> failure = backupCopy(source, destination);
    if (failure) {
        ShowMessage(this, *failure, kWarningTitle);
        return;
    }
    // Reached only after a successful copy, so a failed one leaves no backup row. Both paths go
    // into one arg() call, which fills the places together: a "%2" inside the source path is not
    // taken for the second place.
    logOutsideWork(this, {store::oplog::kinds::kBackup, QString(), QString(),
                          QStringLiteral("源文件：%1；目标文件：%2")
                              .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(destination))});
    ShowMessage(this, QStringLiteral("数据库备份成功！"), kNoticeTitle);
}

void frmbackup::leave() {
    leaveToIdle(this);
}

}  // namespace huji::admin
