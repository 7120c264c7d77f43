#pragma once

#include <QString>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// The two layouts of a record screen: a registered record is shown in editable boxes, a moved-out one
// in read-only displays lying where the boxes lie. And the check of a correction's drop-down boxes.
namespace huji::query {

// Shows one value's editor (editable) or its display (read-only); the required mark goes with the editor.
void showEditorOrDisplay(QWidget* editor, QLabel* display, bool readOnly, QWidget* requiredMark = nullptr);

// A pair of option buttons that only tell a fact: the one that applies is selected and usable, the other not.
void showFact(QAbstractButton* applies, QAbstractButton* other);

// True when the combo box's text, as typed, is one of its items. Otherwise warns the operator with the
// message for an empty or an unlisted choice; the focus stays where it was.
bool listChoiceAccepted(QWidget* screen, const QComboBox* combo, const QString& emptyMessage,
                        const QString& notListedMessage);

// A drop-down box that also takes typed text: what is typed stays as typed, never completed from the list.
void keepTypedText(QComboBox* combo);

// Puts a value into both places it may be shown: its editor and the display standing in for it. A combo box
// shows a stored value whether or not it is one of the list's items.
void showValue(QLineEdit* editor, QLabel* display, const QString& value);
void showValue(QComboBox* editor, QLabel* display, const QString& value);

}  // namespace huji::query
