#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace huji::moveout {

// What tells the verification screens of one kind apart.
struct CheckTexts {
    QString name;     // the screen's design name
    QString caption;  // the window caption
    QString heading;  // Label3
    QString hint;     // Label4, in dark red
};

// Names and captions a verification screen, and dresses its heading and hint.
void dressCheckScreen(QWidget* screen, QLabel* heading, QLabel* hint, const CheckTexts& texts);

// The verification screen closes and the record screen it filled opens in its place.
void replaceWithRecord(QWidget* check, QWidget* record);
// The Song face of the headings and questions, at the given size.
void useSongFont(QWidget* widget, qreal pointSize);

}  // namespace huji::moveout
