#include "shell/seams.h"

#include <cups/cups.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRandomGenerator>

#include "shell/mainmenus.h"

namespace huji {

namespace {

// Room beside the caption for the window system's buttons and margins, in lines of text: a box only as
// wide as a short text loses its caption to them.
constexpr int kCaptionRoomInLines = 10;

// The window a message or dialog stays in front of: its opener's, or the main window's when the opener
// has none on the screen (a screen just discarded, a question asked before any window).
QWidget* owner(QWidget* parent) {
    if (parent != nullptr && parent->window()->isVisible()) {
        return parent;
    }
    return hasMainMenus() && mainMenus().window()->isVisible() ? mainMenus().window() : parent;
}

void realMessage(QWidget* parent, const QString& text, const QString& title) {
    makeMessageBox(owner(parent), text, title)->exec();
}

bool realQuestion(QWidget* parent, const QString& text, const QString& title, const QString& first,
                  const QString& second) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, owner(parent));
    box.setTextFormat(Qt::PlainText);
    QPushButton* firstButton = box.addButton(first, QMessageBox::AcceptRole);
    QPushButton* secondButton = box.addButton(second, QMessageBox::RejectRole);
    box.setDefaultButton(secondButton);
    box.setEscapeButton(secondButton);
    box.exec();
    return box.clickedButton() == firstButton;
}

QString realOpenFileName(QWidget* parent, const QString& caption, const QString& initialPath, const QString& filter) {
    return QFileDialog::getOpenFileName(owner(parent), caption, initialPath, filter);
}

QString realSaveFileName(QWidget* parent, const QString& caption, const QString& initialPath, const QString& filter) {
    return QFileDialog::getSaveFileName(owner(parent), caption, initialPath, filter);
}

bool realPrintDialog(QPrinter* printer, QWidget* parent) {
    QPrintDialog dialog(printer, owner(parent));
    return dialog.exec() == QDialog::Accepted;
}

// The CUPS scheduler answers on its socket or port.
bool printServiceAnswers() {
    http_t* connection =
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 3000, nullptr);
    if (connection == nullptr) {
        return false;
    }
    httpClose(connection);
    return true;
}

// CUPS is set up on this machine, or the client is pointed at a print server elsewhere.
bool printServiceInstalled() {
    const QString configuration = qEnvironmentVariable("CUPS_SERVERROOT", QStringLiteral("/etc/cups"));
    return qEnvironmentVariableIsSet("CUPS_SERVER") || QDir(configuration).exists();
}

PrinterState realPrinterState() {
    if (!QPrinterInfo::availablePrinters().isEmpty()) {
        return PrinterState::Ready;
    }
    // Printers are set up in the scheduler, which cannot be asked while it is stopped.
    return printServiceInstalled() && !printServiceAnswers() ? PrinterState::ServiceStopped : PrinterState::NoPrinter;
}

double realRandom() {
    return QRandomGenerator::global()->generateDouble();
}

Seams realSeams() {
    Seams s;
    s.message = realMessage;
    s.question = realQuestion;
    s.openFileName = realOpenFileName;
    s.saveFileName = realSaveFileName;
    s.printDialog = realPrintDialog;
    s.printerState = realPrinterState;
    s.beep = [] { QApplication::beep(); };
    s.now = [] { return QDateTime::currentDateTime(); };
    s.random = realRandom;
    s.quit = [] { QCoreApplication::exit(0); };
    return s;
}

}  // namespace

std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, const QString& text, const QString& title) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    // The operator reads only Chinese; Qt's own caption would be "OK". Some styles give it an icon too.
    ok->setText(QStringLiteral("确定"));
    ok->setIcon(QIcon());
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        label->setAlignment(Qt::AlignCenter);
    }
    // The box sizes itself by its layout's minimum, so the caption's room is a spacer across it.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const QFontMetrics metrics = box->fontMetrics();
        const int width = metrics.horizontalAdvance(box->windowTitle()) + kCaptionRoomInLines * metrics.height();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    return box;
}

Seams& seams() {
    static Seams current = realSeams();
    return current;
}

void resetSeams() {
    seams() = realSeams();
}

void ShowMessage(QWidget* parent, const QString& text, const QString& title) {
    seams().message(parent, text, title.isEmpty() ? kApplicationTitle : title);
}

bool AskQuestion(QWidget* parent, const QString& text, const QString& title, const QString& first,
                 const QString& second) {
    return seams().question(parent, text, title.isEmpty() ? kApplicationTitle : title, first, second);
}

void beep() {
    seams().beep();
}

QString DateText() {
    return seams().now().date().toString(QStringLiteral("yyyy-M-d"));
}

QString TimeText() {
    return seams().now().time().toString(QStringLiteral("H:mm:ss"));
}

double rnd() {
    return seams().random();
}

}  // namespace huji
