#include "moveout/checkscreen.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <algorithm>

#include "shell/guard.h"
#include "shell/screens.h"

namespace huji::moveout {

void CheckScreen::adopt(const CheckTexts& texts, QLabel* heading, QLabel* hint, const QList<QLineEdit*>& boxes,
                        QAbstractButton* enterButton, QAbstractButton* cancelButton) {
    dressCheckScreen(this, heading, hint, texts);
    boxes_ = boxes;
    setFocusProxy(boxes_.first());
    connect(enterButton, &QAbstractButton::clicked, this, &CheckScreen::enter);
    connect(cancelButton, &QAbstractButton::clicked, this, &CheckScreen::cancel);
}

bool CheckScreen::anyBoxEmpty() const {
    return std::any_of(boxes_.cbegin(), boxes_.cend(), [](const QLineEdit* box) { return box->text().isEmpty(); });
}

QString CheckScreen::typed(int box) const {
    return boxes_.at(box)->text();
}

void CheckScreen::warn(const QString& text) {
    ShowMessage(this, text, kWarningTitle);
    boxes_.first()->setFocus();
}

void CheckScreen::refuse(const QString& text, const QString& title) {
    ShowMessage(this, text, title);
    for (QLineEdit* box : boxes_) {
        box->clear();
    }
    boxes_.first()->setFocus();
}

void CheckScreen::openRecord(QWidget* record) {
    replaceWithRecord(this, record);
}

void CheckScreen::cancel() {
    leaveToIdle(this);
}

}  // namespace huji::moveout
