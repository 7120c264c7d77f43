/*
 * Lets the clerk look up a certificate by serial and check code, and withdraw the one found. The
 * verification last shown is kept in the form and decides whether withdrawal is offered. Editing
 * either number discards it, so a withdrawal applies to the certificate on the screen. After a
 * withdrawal the certificate is read again from the register, so the screen shows its new state.
 */
#include "certificates/frmheyan.h"

#include "aids/refusal.h"
#include "shell/characterlimit.h"
#include "shell/fonts.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "shell/session.h"
#include "ui_frmheyan.h"

namespace huji::certificates {

namespace {
const QString kWithdrawTitle = QStringLiteral("撤回证明");
}  // namespace

frmheyan::frmheyan() : ui_(std::make_unique<Ui::frmheyan>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    useSongFont(ui_->headingLabel, 15.75);
    connect(ui_->checkButton, &QPushButton::clicked, this, &frmheyan::check);
    connect(ui_->withdrawButton, &QPushButton::clicked, this, &frmheyan::withdraw);
    connect(ui_->closeButton, &QPushButton::clicked, this, &frmheyan::leave);
    connect(ui_->serialEdit, &QLineEdit::textChanged, this, &frmheyan::forget);
    connect(ui_->codeEdit, &QLineEdit::textChanged, this, &frmheyan::forget);
    pressOnEnter({ui_->serialEdit, ui_->codeEdit}, ui_->checkButton);
}

frmheyan::~frmheyan() = default;

// Runs on every edit of the serial or the code. Without it the old verdict would stand beside new
// numbers, and the withdraw button would still act on the old certificate.
void frmheyan::forget() {
    shown_ = Verification();
    ui_->verdictLabel->clear();
    ui_->detailsText->clear();
    ui_->withdrawButton->setEnabled(false);
}

void frmheyan::check() {
    if (ui_->serialEdit->text().trimmed().isEmpty() || ui_->codeEdit->text().trimmed().isEmpty()) {
        // The box handed over is the first empty one: the serial when both are empty.
        refuseEntry(this, QStringLiteral("请输入证明的编号和校验码"), kWarningTitle, {},
                    ui_->serialEdit->text().trimmed().isEmpty() ? ui_->serialEdit : ui_->codeEdit);
        return;
    }
    showCertificate(ui_->serialEdit->text(), ui_->codeEdit->text());
}

bool frmheyan::showCertificate(const QString& serial, const QString& checkCode) {
    Verification found;
    // The result is read into a local first, so a failed register leaves the form and its
    // verification as they were.
    if (!runOnRegister(this, [&](store::Connection& db) { found = verifyCertificate(db, serial, checkCode); })) {
        return false;
    }
    shown_ = found;
    ui_->verdictLabel->setText(verdictOf(shown_));
    ui_->detailsText->setPlainText(detailsOf(shown_).join(QLatin1Char('\n')));
    ui_->withdrawButton->setEnabled(shown_.found() && !shown_.withdrawal);
    return true;
}

bool frmheyan::confirmWithdrawal(const QString& reason) {
    return AskQuestion(this,
                       QStringLiteral("撤回后此证明不再有效，且不能恢复。\n确实要撤回证明 %1 吗？\n原因：%2")
                           .arg(shown_.certificate->serial, reason),
                       kWithdrawTitle, QStringLiteral("撤回"), QStringLiteral("取消"));
}

void frmheyan::withdraw() {
    const QString reason = ui_->reasonEdit->text().trimmed();
    if (reason.isEmpty()) {
        refuseEntry(this, QStringLiteral("请输入撤回原因"), kWarningTitle, {}, ui_->reasonEdit);
        return;
    }
    // The found() test has to come first, because confirmWithdrawal() dereferences the
    // certificate.
    if (!shown_.found() || !confirmWithdrawal(reason)) {
        return;
    }
    // A copy, since showCertificate() replaces shown_ while its serial and code are still needed.
    const store::certificates::Issued made = *shown_.certificate;
    bool withdrawn = false;
    if (!runOnRegister(this, [&](store::Connection& db) {
            withdrawn = store::certificates::withdraw(db, currentActor(), made.serial, reason);
        })) {
        return;
    }
    // The register was reached but withdrew nothing: the certificate had been withdrawn since it
    // was shown. This is told as a notice, and the fresh reading below then shows that withdrawal.
    if (!withdrawn) {
        ShowMessage(this, QStringLiteral("证明 %1 已经撤回，没有再次撤回").arg(made.serial), kNoticeTitle);
    }
    // Reached only when the register worked; after a failure the typed reason stays for another
    // try.
    ui_->reasonEdit->clear();
    showCertificate(made.serial, made.checkCode);
}

void frmheyan::leave() {
    leaveToIdle(this);
}

}  // namespace huji::certificates
