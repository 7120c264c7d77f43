#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;
class QPrinter;

namespace huji {

// The caption of the main window, and the title of messages that carry none of their own.
inline const QString kApplicationTitle = QStringLiteral("户籍管理系统");

// Whether anything can print: a printer, no printer at all, or printers the print service would
// offer if it were running.
enum class PrinterState { Ready, NoPrinter, ServiceStopped };

// Everything a test cannot click goes through here. The running program uses the real Qt parts;
// a test may replace any of them, record what was shown and answer.
struct Seams {
    // A message box with an OK button only and no icon.
    std::function<void(QWidget* parent, const QString& text, const QString& title)> message;
    // A question with two answers and no icon. The second answer is the default: Enter and Escape
    // choose it. True when the operator chose the first.
    std::function<bool(QWidget* parent, const QString& text, const QString& title, const QString& first,
                       const QString& second)>
        question;
    // Open and save dialogs: the chosen file's path, or the empty text when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& initialPath, const QString& filter)>
        openFileName;
    std::function<QString(QWidget* parent, const QString& caption, const QString& initialPath, const QString& filter)>
        saveFileName;
    // The printer dialog; true when the operator confirmed it.
    std::function<bool(QPrinter* printer, QWidget* parent)> printDialog;
    std::function<PrinterState()> printerState;
    std::function<void()> beep;
    std::function<QDateTime()> now;
    // A uniform draw r with 0 <= r < 1.
    std::function<double()> random;
    // Ends the program at once.
    std::function<void()> quit;
};

Seams& seams();
// Puts every seam back to the real Qt part.
void resetSeams();

// The message box the running program shows: OK ("确定") only, no icon on the box or its button, the
// text centred, and wide enough that the window system keeps its caption.
std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, const QString& text, const QString& title);

// An OK-only message without icon; an empty title shows the application's title.
void ShowMessage(QWidget* parent, const QString& text, const QString& title = QString());
// The two-answer question; true for the first answer, false for the second (the default).
bool AskQuestion(QWidget* parent, const QString& text, const QString& title, const QString& first,
                 const QString& second);
void beep();
// Today's date as the Chinese regional short date, year-month-day without leading zeros ("2026-1-5").
QString DateText();
// The current time as H:mm:ss ("9:05:07").
QString TimeText();
double rnd();

}  // namespace huji
