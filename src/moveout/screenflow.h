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

// Leaves a working screen by its cancel button: back to the idle main window with "<就绪>".
void leaveScreen(QWidget* screen);
// Leaves a working screen after its work is done or refused for good; the status text stays.
void closeScreenKeepingStatus(QWidget* screen);
// The verification screen closes and the record screen it filled opens in its place.
void replaceWithRecord(QWidget* check, QWidget* record);
// The Song face of the headings and questions, at the given size.
void useSongFont(QWidget* widget, qreal pointSize);

}  // namespace huji::moveout
