/*
 * Puts an earlier copy of the register back in place of the current one. A listed copy and a file
 * from elsewhere take the same path: the file is first copied into the backup folder and looked up
 * in its listing, so restoreCopy() receives a checked CopyInfo either way. There the copy is
 * refused or confirmed, restored, brought up to the present schema, logged and anchored, in that
 * order. copies_ mirrors the grid row by row, and a failed restore makes both be read again.
 */
#include "admin/frmhuanyuan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QSaveFile>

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

// One mebibyte, or 1,048,576 bytes, is held at a time, so the memory needed does not grow with the
// chosen file.
constexpr qint64 kChunkBytes = 1 << 20;
const QString kTimeForm = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString sizeText(qint64 bytes) {
    constexpr qint64 kKilobyte = 1024;
    // Rounds up, so that a small file does not appear as 0 KB: 1 byte and 1024 bytes both give 1
    // KB, 1025 bytes give 2 KB, and only an empty file gives 0.
    return QStringLiteral("%1 KB").arg((bytes + kKilobyte - 1) / kKilobyte);
}

// The order of the texts is the order of the grid's columns, since showCopies() places them by
// index. A file that is no register gets words in place of its two counts.
QStringList cells(const store::backups::CopyInfo& copy) {
    const QString notRegister = QStringLiteral("不是户籍数据库");
    return {copy.madeAtText,
            copy.reason,
            sizeText(copy.bytes),
            copy.isRegister ? QString::number(copy.households) : notRegister,
            copy.isRegister ? QString::number(copy.persons) : notRegister,
            QFileInfo(copy.path).fileName()};
}

// A chosen file is brought in under a name of its own, never one of the program's kinds of copy.
QString freeCopyPath(const QDateTime& at) {
    // Two files brought in within the same second share a stem: the first ends in ".mdb", the next
    // in "-2.mdb", then "-3.mdb", until a name is free.
    const QString stem =
        store::backups::backupDirectory() + QStringLiteral("/导入-") + at.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString path = stem + QStringLiteral(".mdb");
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = stem + QStringLiteral("-%1.mdb").arg(n);
    }
    return path;
}

// The copy as the folder's listing describes it, read and checked as every listed copy is.
store::backups::CopyInfo listedAs(const QString& path) {
    for (const store::backups::CopyInfo& copy : store::backups::listCopies()) {
        // QFileInfo compares the files meant and not the spelling of their paths, so the listing
        // may write the folder differently. When nothing matches, the result below carries the
        // path alone.
        if (QFileInfo(copy.path) == QFileInfo(path)) {
            return copy;
        }
    }
    store::backups::CopyInfo gone;
    gone.path = path;
    return gone;
}

bool isTheRegister(const QFileInfo& chosen) {
    // The canonical path resolves links and "..", so the register is recognised under another name
    // too. It is empty for a file that does not exist; without the check for that, a missing
    // register and a missing chosen file would count as the same.
    const QString current = QFileInfo(store::registerPath()).canonicalFilePath();
    return !current.isEmpty() && chosen.canonicalFilePath() == current;
}

// A pipe, device or socket would hang the read or feed it without end: only a regular file is read,
// and what was opened is asked again. -1 when it is none.
int openRegularFile(const QString& path) {
    // Turns away folders, pipes and devices before they are opened, since opening a device can
    // itself have effects. A missing file passes and fails at the open below.
    const QFileInfo file(path);
    if (file.exists() && !file.isFile()) {
        return -1;
    }
    // O_NONBLOCK matters if a pipe takes the file's place after the first check: a plain open
    // would wait for a writer. fstat() then asks the descriptor, which stays with the opened file
    // whatever happens to its name. On success the caller owns the descriptor and has to close it.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat opened {};
    if (descriptor >= 0 && (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode))) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

}  // namespace

frmhuanyuan::frmhuanyuan(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmhuanyuan>()) {
    ui_->setupUi(this);
    copiesGrid()->horizontalHeader()->setStretchLastSection(true);
    copiesGrid()->verticalHeader()->hide();
    connect(restoreButton(), &QPushButton::clicked, this, &frmhuanyuan::restoreChosenCopy);
    connect(closeButton(), &QPushButton::clicked, this, &frmhuanyuan::leave);
    connect(restoreFromFileButton(), &QPushButton::clicked, this, &frmhuanyuan::restoreFromFile);
    showCopies();
}

frmhuanyuan::~frmhuanyuan() = default;

QTableWidget* frmhuanyuan::copiesGrid() const {
    return ui_->DataGrid1;
}
QPushButton* frmhuanyuan::restoreButton() const {
    return ui_->Command1;
}
QPushButton* frmhuanyuan::closeButton() const {
    return ui_->Command2;
}
QPushButton* frmhuanyuan::restoreFromFileButton() const {
    return ui_->Command3;
}

void frmhuanyuan::showCopies() {
    // Row n of the grid is copies_[n], and chosenCopy() relies on that; sorting the grid by itself
    // would make the clerk restore a different copy from the one marked. setItem() takes ownership
    // of each item and deletes the one it replaces.
    copies_ = store::backups::listCopies();
    copiesGrid()->setRowCount(static_cast<int>(copies_.size()));
    for (int row = 0; row < copies_.size(); ++row) {
        const QStringList texts = cells(copies_.at(row));
        for (int column = 0; column < texts.size(); ++column) {
            copiesGrid()->setItem(row, column, new QTableWidgetItem(texts.at(column)));
        }
    }
    copiesGrid()->resizeColumnsToContents();
}

const store::backups::CopyInfo* frmhuanyuan::chosenCopy() const {
    const int row = copiesGrid()->currentRow();
    const QList<QTableWidgetSelectionRange> chosen = copiesGrid()->selectedRanges();
    // A table can have a current row with nothing selected, so both are asked: a row the clerk has
    // not visibly chosen is not restored. The pointer returned leads into copies_ and is valid
    // until showCopies() fills the list again.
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
    // Built before the copy is known to be a register. That does no harm: restoreCopy() refuses
    // with the name alone and shows the question with its counts only for a register.
    const Offer offer{
        QFileInfo(copy->path).fileName(),
        QStringLiteral("确定用 %1 的副本（%2，%3 户，%4 人）替换当前的数据库吗？\n当前的数据库会先自动备份。")
            .arg(copy->madeAtText, copy->reason, QString::number(copy->households), QString::number(copy->persons)),
        QStringLiteral("副本：%1").arg(native(copy->path))};
    // The list is read again only once restoreCopy() has returned, because copy points into it. A
    // refusal or a declined question leaves the list and the clerk's selection alone.
    if (restoreCopy(*copy, offer) == Outcome::Failed) {
        showCopies();
    }
}

void frmhuanyuan::restoreFromFile() {
    const QString chosen = seams().openFileName(this, QStringLiteral("选择要恢复的数据库备份文件"), QDir::homePath(),
                                                QStringLiteral("户籍数据库备份 (*.mdb);;所有文件 (*)"));
    if (chosen.isEmpty()) {
        return;
    }
    const QString brought = bringIntoCopies(chosen);
    if (brought.isEmpty()) {
        return;
    }
    // Looking the file up in the listing is what supplies isRegister and the counts of households
    // and persons for the question.
    const store::backups::CopyInfo copy = listedAs(brought);
    const Offer offer{
        native(chosen),
        QStringLiteral("确定用文件 %1（修改于 %2，%3 户，%4 人）替换当前的数据库吗？\n当前的数据库会先自动备份。")
            .arg(native(chosen), QFileInfo(chosen).lastModified().toString(kTimeForm), QString::number(copy.households),
                 QString::number(copy.persons)),
        QStringLiteral("文件：%1").arg(native(chosen))};
    const Outcome outcome = restoreCopy(copy, offer);
    // Brought in for this restore only: its register is in place now, or was refused.
    QFile::remove(brought);
    // Comes after the removal, so the file brought in does not turn up in the refreshed grid.
    if (outcome == Outcome::Failed) {
        showCopies();
    }
}

QString frmhuanyuan::bringIntoCopies(const QString& chosen) {
    if (isTheRegister(QFileInfo(chosen))) {
        ShowMessage(this, QStringLiteral("所选的文件 %1 就是正在使用的户籍数据库，不能用它恢复").arg(native(chosen)),
                    kWarningTitle);
        return {};
    }
    const int descriptor = openRegularFile(chosen);
    if (descriptor < 0) {
        ShowMessage(this,
                    QStringLiteral("无法读取文件 %1\n只能用普通的数据库文件恢复（不能是文件夹、管道或设备）")
                        .arg(native(chosen)),
                    kWarningTitle);
        return {};
    }
    QFile input;
    // Once this open succeeds, input owns the descriptor and closes it on each return below. If it
    // fails, the descriptor is still this method's to close.
    if (!input.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        ShowMessage(this, QStringLiteral("无法读取文件 %1").arg(native(chosen)), kWarningTitle);
        return {};
    }
    const QString destination = freeCopyPath(seams().now());
    // Written aside and renamed: the folder never lists half a file.
    QSaveFile output(destination);
    // mkpath() also succeeds when the folder is already there. If either step fails, the loop is
    // skipped and the message about the backup folder follows.
    bool copied = QDir().mkpath(store::backups::backupDirectory()) && output.open(QIODevice::WriteOnly);
    while (copied) {
        const QByteArray chunk = input.read(kChunkBytes);
        // An empty chunk means the end of the file or a read error; the error is told apart after
        // the loop. A file of 2.5 MiB gives chunks of 1, 1 and 0.5 MiB and then an empty one.
        if (chunk.isEmpty()) {
            break;
        }
        copied = output.write(chunk) == chunk.size();
    }
    // Has to come before commit(): a file cut short by a read error would otherwise be put in
    // place as if whole. A return without commit() makes QSaveFile drop its temporary file.
    if (input.error() != QFileDevice::NoError) {
        ShowMessage(this, QStringLiteral("无法读取文件 %1").arg(native(chosen)), kWarningTitle);
        return {};
    }
    if (!copied || !output.commit()) {
        ShowMessage(
            this, QStringLiteral("无法把所选的文件复制到备份文件夹 %1").arg(native(store::backups::backupDirectory())),
            kWarningTitle);
        return {};
    }
    return destination;
}

// The restore itself decides the outcome. Once it has succeeded, the steps after it do not change
// Restored, since the register has been replaced by then.
frmhuanyuan::Outcome frmhuanyuan::restoreCopy(const store::backups::CopyInfo& copy, const Offer& offer) {
    if (!copy.isRegister) {
        ShowMessage(this,
                    QStringLiteral("文件 %1 不是本系统的户籍数据库（格式不对或已损坏），不能用它恢复").arg(offer.name),
                    kWarningTitle);
        return Outcome::NotDone;
    }
    if (!AskQuestion(this, offer.question, kWarningTitle, QStringLiteral("恢复"), QStringLiteral("取消"))) {
        return Outcome::NotDone;
    }
    QString saved;
    // restore() returns the path under which the register was saved just before it was replaced;
    // the log row and the closing notice both name it.
    if (!runDatabaseWork(this, [&] { saved = store::backups::restore(copy.path, seams().now()); })) {
        return Outcome::Failed;
    }
    // A copy made before the log was kept gets it, so the restore is the first thing it records.
    runDatabaseWork(this, [] {
        store::addOperatorLog(store::registerPath());
        store::addPinyinKeys(store::registerPath());
    });
    // Needs the log added just above, and has to precede the anchoring below, which is to take in
    // this row.
    logOutsideWork(this, {store::oplog::kinds::kRestore, QString(), QString(),
                          QStringLiteral("%1；恢复前的数据库已保存为：%2").arg(offer.logged, native(saved))});
    // The restore's own row is the head the journal keeps from now on.
    store::loganchors::anchorRegister(store::registerBackend(), store::registerLocation(),
                                      store::loganchors::reasons::kRestore);
    ShowMessage(this, QStringLiteral("数据库已恢复。\n恢复前的数据库已保存为 %1").arg(QFileInfo(saved).fileName()),
                kNoticeTitle);
    leaveAfterChange(this);
    return Outcome::Restored;
}

void frmhuanyuan::leave() {
    leaveToIdle(this);
}

}  // namespace huji::admin
