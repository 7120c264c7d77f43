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
    ui_->Image1->setPixmap(pictures::toolbarIcon(kBackupButton).pixmap(32, 32));
    connect(ui_->Command1, &QPushButton::clicked, this, &frmbackup::chooseSource);
    connect(ui_->Command2, &QPushButton::clicked, this, &frmbackup::chooseDestination);
    connect(ui_->Command3, &QPushButton::clicked, this, &frmbackup::copyDatabase);
    connect(ui_->Command4, &QPushButton::clicked, this, &frmbackup::leave);
}

frmbackup::~frmbackup() = default;

void frmbackup::chooseSource() {
    // A workstation of a server register has no register file for the dialog to find: the
    // register's name in the data directory stands for the server's.
    bool onServer = false;
    if (!runDatabaseWork(this, [&] { onServer = store::registerBackend().isServer(); })) {
        return;
    }
    if (onServer && AskQuestion(this, QStringLiteral("户籍数据库在服务器上。要备份服务器上的户籍数据库吗？"),
                                QStringLiteral("备份数据库"), QStringLiteral("服务器上的户籍数据库"),
                                QStringLiteral("选择其他文件"))) {
        showFileName(ui_->Text1, store::registerPath());
        return;
    }
    commonDialog1_.ShowOpen(this);
    showFileName(ui_->Text1, commonDialog1_.FileName());
}

void frmbackup::chooseDestination() {
    if (ui_->Text1->text().isEmpty()) {
        ShowMessage(this, QStringLiteral("请先选择数据库文件"), kWarningTitle);
        return;
    }
    commonDialog2_.ShowSave(this);
    showFileName(ui_->Text2, commonDialog2_.FileName());
}

void frmbackup::copyDatabase() {
    if (ui_->Text1->text().isEmpty()) {
        ShowMessage(this, QStringLiteral("请选择数据库源文件"), kWarningTitle);
        return;
    }
    if (ui_->Text2->text().isEmpty()) {
        ShowMessage(this, QStringLiteral("请选择备份数据库存放目录"), kWarningTitle);
        return;
    }
    const QString source = resolveInDataDirectory(ui_->Text1->text());
    const QString destination = resolveInDataDirectory(ui_->Text2->text());
    const std::optional<QString> failure = BackupCopy(source, destination);
    if (failure) {
        ShowMessage(this, *failure, kWarningTitle);
        return;
    }
    logOutsideWork(this, {store::oplog::kinds::kBackup, QString(), QString(),
                          QStringLiteral("源文件：%1；目标文件：%2")
                              .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(destination))});
    ShowMessage(this, QStringLiteral("数据库备份成功！"), kNoticeTitle);
}

void frmbackup::leave() {
    leaveToIdle(this);
}

}  // namespace huji::admin
