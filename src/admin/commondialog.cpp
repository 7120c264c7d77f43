/*
 * Wraps the open and save dialogs of seams() with a remembered file name: startPath() turns the
 * name into the place where the dialog opens, and take() stores the answer unless it is empty, as
 * after a cancel.
 */
#include "admin/commondialog.h"

#include <QDir>

#include "shell/seams.h"
#include "store/paths.h"

namespace huji::admin {

QString resolveInDataDirectory(const QString& fileName) {
    // An absolute name passes through unchanged, so resolving a name twice does no harm.
    return QDir(store::dataDirectory()).absoluteFilePath(fileName);
}

CommonDialog::CommonDialog(QString filter, QString fileName)
    : filter_(std::move(filter)), fileName_(std::move(fileName)) {}

QString CommonDialog::startPath() const {
    return fileName_.isEmpty() ? store::dataDirectory() : resolveInDataDirectory(fileName_);
}

void CommonDialog::take(const QString& chosen) {
    if (!chosen.isEmpty()) {
        fileName_ = chosen;
    }
}

// No caption: the system's own titles for opening and saving are shown.
void CommonDialog::showOpen(QWidget* parent) {
    take(seams().openFileName(parent, QString(), startPath(), filter_));
}

void CommonDialog::showSave(QWidget* parent) {
    take(seams().saveFileName(parent, QString(), startPath(), filter_));
}

}  // namespace huji::admin
