#include "output/pageprogress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <limits>

#include "shell/seams.h"

namespace huji::output {

namespace {
constexpr qint64 kQuietMs = 500;
}

PageProgress::PageProgress(QWidget* parent, const QString& title)
    : dialog_(new QProgressDialog(parent)), started_(seams().now()) {
    dialog_->setWindowTitle(title);
    dialog_->setCancelButtonText(QStringLiteral("取消"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    // Shown by reach() alone, never by the dialog's own clock.
    dialog_->setMinimumDuration(std::numeric_limits<int>::max());
    dialog_->reset();
}

PageProgress::~PageProgress() {
    delete dialog_;
}

bool PageProgress::reach(int page, int pages) {
    if (dialog_->isHidden() && started_.msecsTo(seams().now()) >= kQuietMs) {
        dialog_->setRange(0, pages);
        dialog_->show();
    }
    if (dialog_->isVisible()) {
        dialog_->setLabelText(QStringLiteral("第 %1 页，共 %2 页").arg(page).arg(pages));
        dialog_->setValue(page - 1);
        // The dialog is modal: its "取消" is the one thing usable meanwhile.
        QCoreApplication::processEvents();
    }
    return !dialog_->wasCanceled();
}

}  // namespace huji::output
