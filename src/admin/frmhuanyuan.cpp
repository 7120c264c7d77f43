#include "admin/frmhuanyuan.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>

#include "shell/guard.h"
#include "shell/screens.h"
#include "shell/session.h"
#include "store/backend.h"
#include "store/loganchors.h"
#include "store/paths.h"
#include "store/schema.h"
#include "store/theregister.h"
#include "ui_frmhuanyuan.h"

namespace huji::admin {

namespace {

QString sizeText(qint64 bytes) {
    constexpr qint64 kKilobyte = 1024;
    return QStringLiteral("%1 KB").arg((bytes + kKilobyte - 1) / kKilobyte);
}

QStringList cells(const store::backups::CopyInfo& copy) {
    const QString notRegister = QStringLiteral("不是户籍数据库");
    return {copy.madeAtText,
            copy.reason,
            sizeText(copy.bytes),
            copy.isRegister ? QString::number(copy.households) : notRegister,
            copy.isRegister ? QString::number(copy.persons) : notRegister,
            QFileInfo(copy.path).fileName()};
}

}  // namespace

frmhuanyuan::frmhuanyuan(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmhuanyuan>()) {
    ui_->setupUi(this);
    ui_->DataGrid1->horizontalHeader()->setStretchLastSection(true);
    ui_->DataGrid1->verticalHeader()->hide();
    connect(ui_->Command1, &QPushButton::clicked, this, &frmhuanyuan::restoreChosenCopy);
    connect(ui_->Command2, &QPushButton::clicked, this, &frmhuanyuan::leave);
    showCopies();
}

frmhuanyuan::~frmhuanyuan() = default;

void frmhuanyuan::showCopies() {
    copies_ = store::backups::listCopies();
    ui_->DataGrid1->setRowCount(static_cast<int>(copies_.size()));
    for (int row = 0; row < copies_.size(); ++row) {
        const QStringList texts = cells(copies_.at(row));
        for (int column = 0; column < texts.size(); ++column) {
            ui_->DataGrid1->setItem(row, column, new QTableWidgetItem(texts.at(column)));
        }
    }
    ui_->DataGrid1->resizeColumnsToContents();
}

const store::backups::CopyInfo* frmhuanyuan::chosenCopy() const {
    const int row = ui_->DataGrid1->currentRow();
    const QList<QTableWidgetSelectionRange> chosen = ui_->DataGrid1->selectedRanges();
    if (row < 0 || row >= copies_.size() || chosen.isEmpty()) {
        return nullptr;
    }
    return &copies_.at(row);
}

void frmhuanyuan::restoreChosenCopy() {
    const store::backups::CopyInfo* copy = chosenCopy();
    if (copy == nullptr) {
        ShowMessage(this, QStringLiteral("请先选择要恢复的数据库副本"), kWarningTitle);
        return;
    }
    if (!copy->isRegister) {
        ShowMessage(this,
                    QStringLiteral("文件 %1 不是本系统的户籍数据库（格式不对或已损坏），不能用它恢复")
                        .arg(QFileInfo(copy->path).fileName()),
                    kWarningTitle);
        return;
    }
    const QString question =
        QStringLiteral("确定用 %1 的副本（%2，%3 户，%4 人）替换当前的数据库吗？\n当前的数据库会先自动备份。")
            .arg(copy->madeAtText, copy->reason)
            .arg(copy->households)
            .arg(copy->persons);
    if (!AskQuestion(this, question, kWarningTitle, QStringLiteral("恢复"), QStringLiteral("取消"))) {
        return;
    }
    const QString path = copy->path;
    QString saved;
    if (!runDatabaseWork(this, [&] { saved = store::backups::restore(path, seams().now()); })) {
        showCopies();
        return;
    }
    // A copy made before the log was kept gets it, so the restore is the first thing it records.
    runDatabaseWork(this, [] { store::addOperatorLog(store::registerPath()); });
    logOutsideWork(this, {store::oplog::kinds::kRestore, QString(), QString(),
                          QStringLiteral("副本：%1；恢复前的数据库已保存为：%2")
                              .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(saved))});
    // The restore's own row is the head the journal keeps from now on.
    store::loganchors::anchorRegister(store::registerBackend(), store::registerLocation(),
                                      store::loganchors::reasons::kRestore);
    ShowMessage(this, QStringLiteral("数据库已恢复。\n恢复前的数据库已保存为 %1").arg(QFileInfo(saved).fileName()),
                kNoticeTitle);
    leaveAfterChange(this);
}

void frmhuanyuan::leave() {
    leaveToIdle(this);
}

}  // namespace huji::admin
