/*
 * Takes a certificate from preview to paper or PDF. A preview drafts it from the register and
 * remembers the exact request the clerk read. The first print or save drafts it again, issues it
 * only if nothing differs, and keeps the issued record for later copies. Changing the kind or
 * subject, or previewing again, drops that record, so the next output is a new certificate. Output
 * is logged only after it has succeeded.
 */
#include "certificates/frmzhengming.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include "aids/refusal.h"
#include "certificates/wording.h"
#include "documents/pdffile.h"
#include "shell/characterlimit.h"
#include "shell/fonts.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "shell/session.h"
#include "ui_frmzhengming.h"

namespace huji::certificates {

namespace {

// The paper is A4 with margins of its own drawing.
void setUpA4(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
}

// Uses the clock of seams(), not the system's directly. Month and day carry no leading zeros,
// unlike the birth dates in the certified fields.
QString today() {
    const QDate day = seams().now().date();
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

}  // namespace

frmzhengming::frmzhengming() : ui_(std::make_unique<Ui::frmzhengming>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    useSongFont(ui_->headingLabel, 15.75);
    // The items go in in the order of kinds(), which lets chosenKind() use the box's index as the
    // table's.
    for (const Kind& kind : kinds()) {
        ui_->kindBox->addItem(kind.key);
    }
    // Connected after the box is filled, because adding the first item changes the current index
    // and would already run forget().
    connect(ui_->kindBox, &QComboBox::currentIndexChanged, this, &frmzhengming::forget);
    connect(ui_->subjectEdit, &QLineEdit::textChanged, this, &frmzhengming::forget);
    connect(ui_->previewButton, &QPushButton::clicked, this, &frmzhengming::preview);
    connect(ui_->printButton, &QPushButton::clicked, this, &frmzhengming::print);
    connect(ui_->pdfButton, &QPushButton::clicked, this, &frmzhengming::saveAsPdf);
    connect(ui_->closeButton, &QPushButton::clicked, this, &frmzhengming::leave);
    pressOnEnter({ui_->subjectEdit}, ui_->previewButton);
}

frmzhengming::~frmzhengming() = default;

const Kind& frmzhengming::chosenKind() const {
    // An empty choice has index -1, which would become a huge size_t and make at() throw; it is
    // read as the first kind instead.
    return kinds().at(static_cast<size_t>(std::max(ui_->kindBox->currentIndex(), 0)));
}

QString frmzhengming::subject() const {
    return ui_->subjectEdit->text().trimmed();
}

// Another kind or subject is another certificate: what was shown or made out for the last one goes.
void frmzhengming::forget() {
    madeOut_.reset();
    ui_->subjectLabel->setText(subjectCaption(chosenKind().subject) + QStringLiteral("："));
    ui_->paperView->clear();
    ui_->serialLabel->clear();
    ui_->printButton->setEnabled(false);
    ui_->pdfButton->setEnabled(false);
}

void frmzhengming::preview() {
    if (subject().isEmpty()) {
        refuseEntry(this, QStringLiteral("请输入") + subjectCaption(chosenKind().subject), kWarningTitle, {},
                    ui_->subjectEdit);
        return;
    }
    Draft draft;
    if (!runOnRegister(this, [&](store::Connection& db) { draft = draftCertificate(db, chosenKind(), subject()); })) {
        return;
    }
    // Only now that the register has answered is the old paper cleared; a failed reading leaves it
    // standing. It must come before showDraft(), whose paper and buttons it would otherwise wipe
    // out.
    forget();
    if (!draft.refusal.isEmpty()) {
        refuseEntry(this, draft.refusal, kNoticeTitle, {}, ui_->subjectEdit);
        return;
    }
    showDraft(draft);
}

void frmzhengming::showDraft(const Draft& draft) {
    // makeOutOnce() compares with this, so it must be set together with the paper the clerk sees.
    previewed_ = draft.request;
    // The serial and check code stay empty, which makes the paper show placeholders and a dashed
    // square for the QR code.
    ui_->paperView->showPaper(
        {draft.office, draft.title, draft.request.text, draft.request.fields, QString(), QString(), today()});
    ui_->printButton->setEnabled(true);
    ui_->pdfButton->setEnabled(true);
}

bool frmzhengming::makeOutOnce() {
    // Already issued: a second copy, or a PDF after a print, keeps the same serial and check code.
    if (madeOut_) {
        return true;
    }
    Draft draft;
    bool asPreviewed = true;
    const bool worked = runOnRegister(this, [&](store::Connection& db) {
        // Drafting, comparing and issuing share one call on the register, so the request issued is
        // the one just compared.
        draft = draftCertificate(db, chosenKind(), subject());
        asPreviewed = draft.request.text == previewed_.text && draft.request.fields == previewed_.fields;
        if (draft.refusal.isEmpty() && asPreviewed) {
            madeOut_ = store::certificates::issue(db, currentActor(), draft.request);
        }
    });
    if (!worked) {
        return false;
    }
    // The register or the wording changed since the preview: the clerk reads the paper again first.
    if (!draft.refusal.isEmpty()) {
        forget();
        ShowMessage(this, draft.refusal, kNoticeTitle);
        return false;
    }
    if (!asPreviewed) {
        // This also replaces previewed_, so the next press compares with the paper now on the
        // screen and can go through.
        showDraft(draft);
        ShowMessage(this, QStringLiteral("预览之后登记情况有变，请核对新的预览后再打印"), kNoticeTitle);
        return false;
    }
    // Kept from the draft, so later copies carry the same office name.
    office_ = draft.office;
    ui_->paperView->showPaper(madeOutPaper());
    ui_->serialLabel->setText(
        QStringLiteral("已开具证明\n编号：%1\n校验码：%2").arg(madeOut_->serial, madeOut_->checkCode));
    return true;
}

// Needs madeOut_, so it may be called only after makeOutOnce() has returned true. The title may
// come from the kind box because a change of kind clears madeOut_.
PaperContent frmzhengming::madeOutPaper() const {
    return {office_,
            chosenKind().title,
            madeOut_->text,
            madeOut_->fields,
            madeOut_->serial,
            madeOut_->checkCode,
            dayMadeOut(madeOut_->issuedAt)};
}

void frmzhengming::print() {
    QPrinter printer(QPrinter::HighResolution);
    setUpA4(printer);
    // The drawing has its own margins and is scaled to the device's width and height, so it needs
    // the whole sheet, not just the printable area.
    printer.setFullPage(true);
    printer.setDocName(chosenKind().title);
    switch (choosePrinter(this, printer, QStringLiteral("可以将此证明另存为 PDF 文件。"))) {
        case PrinterChoice::Confirmed:
            printOn(printer);
            return;
        case PrinterChoice::NoPrinter:
            saveAsPdf();
            return;
        case PrinterChoice::Cancelled:
            // Nothing went to paper, so nothing is made out.
            return;
    }
}

void frmzhengming::printOn(QPrinter& printer) {
    if (!makeOutOnce()) {
        return;
    }
    // On failure the certificate stays issued and nothing is logged; pressing print again reuses
    // madeOut_ and its serial.
    if (!CertificatePaper(madeOutPaper()).printOn(printer)) {
        ShowMessage(this,
                    QStringLiteral("证明 %1 已开具，但没有打印出来，请检查打印机后再按“打印”").arg(madeOut_->serial),
                    kWarningTitle);
        return;
    }
    logOutsideWork(this, {store::oplog::kinds::kPrintSheet, madeOut_->serial, madeOut_->subject,
                          QStringLiteral("%1，共 1 页").arg(madeOut_->kind)});
}

void frmzhengming::saveAsPdf() {
    const QString path =
        askPdfPath(this, QStringLiteral("另存为 PDF 文件"), QStringLiteral("%1-%2").arg(chosenKind().title, subject()));
    // The path is asked for first, so cancelling the dialog issues no certificate and uses up no
    // serial.
    if (path.isEmpty() || !makeOutOnce()) {
        return;
    }
    const bool written = writePdfFile(path, [&](QPdfWriter& writer) {
        setUpA4(writer);
        writer.setTitle(chosenKind().title);
        return CertificatePaper(madeOutPaper()).printOn(writer);
    });
    if (!written) {
        reportUnwritable(this, path);
        return;
    }
    logOutsideWork(this, {store::oplog::kinds::kExportPdf, madeOut_->serial, madeOut_->subject,
                          QStringLiteral("%1，共 1 页；文件：%2").arg(madeOut_->kind, QDir::toNativeSeparators(path))});
}

void frmzhengming::leave() {
    leaveToIdle(this);
}

}  // namespace huji::certificates
