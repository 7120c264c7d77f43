/*
 * Shows a frameless picture that closes itself when a single-shot timer runs out; the timeout and
 * an earlier close both pass through closeEvent, which announces the end.
 */
#include "shell/frmver.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/pictures.h"
#include "shell/screens.h"

namespace huji {

frmver::frmver(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmver"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(pictures::splash());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);
    setFixedSize(400, 267);
    centreOnScreen(this);
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setSingleShot(true);
    timer1_->setInterval(3000);
    connect(timer1_, &QTimer::timeout, this, &frmver::endSplash);
    timer1_->start();
}

void frmver::endSplash() {
    close();
}

void frmver::closeEvent(QCloseEvent* event) {
    // Emitted while this window is still shown, so a directly connected receiver can open the next
    // one first and the program keeps a window throughout.
    emit done();
    QWidget::closeEvent(event);
}

}  // namespace huji
