/*
 * Switches record fields between editing and display, and checks and fills drop-down boxes for
 * both record screens. It keeps no state; the callers pass in the widgets and decide the layout.
 */
#include "query/recordlayout.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "shell/guard.h"

namespace huji::query {

void showEditorOrDisplay(QWidget* editor, QLabel* display, bool readOnly, QWidget* requiredMark) {
    editor->setVisible(!readOnly);
    editor->setEnabled(!readOnly);
    display->setVisible(readOnly);
    display->setEnabled(readOnly);
    if (requiredMark != nullptr) {
        requiredMark->setVisible(!readOnly);
    }
}

void showFact(QAbstractButton* applies, QAbstractButton* other) {
    applies->setEnabled(true);
    // The applicable button must be selected first: in an exclusive group Qt ignores an attempt to
    // uncheck the button that is currently checked.
    applies->setChecked(true);
    other->setChecked(false);
    other->setEnabled(false);
}

bool listChoiceAccepted(QWidget* screen, const QComboBox* combo, const QString& emptyMessage,
                        const QString& notListedMessage) {
    const QString typed = combo->currentText();
    if (typed.isEmpty()) {
        ShowMessage(screen, emptyMessage, kWarningTitle);
        return false;
    }
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == typed) {
            return true;
        }
    }
    ShowMessage(screen, notListedMessage, kWarningTitle);
    return false;
}

void keepTypedText(QComboBox* combo) {
    combo->setCompleter(nullptr);
}

void showValue(QLineEdit* editor, QLabel* display, const QString& value) {
    editor->setText(value);
    display->setText(value);
}

void showValue(QComboBox* editor, QLabel* display, const QString& value) {
    // An unlisted value gives index -1, which selects no item. The text is set afterwards because
    // changing the index also replaces it: with items A and B and a stored C, the box ends up with
    // no selection but showing C.
    editor->setCurrentIndex(editor->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
    editor->setEditText(value);
    display->setText(value);
}

}  // namespace huji::query
