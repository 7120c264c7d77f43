#include "moveout/confirmation.h"

#include <QCloseEvent>

#include "shell/fonts.h"
#include "ui_confirmation.h"

namespace huji::moveout {

ConfirmationDialog::ConfirmationDialog(const QString& name, const QString& caption, const QString& question)
    : ui_(std::make_unique<Ui::confirmation>()) {
    ui_->setupUi(this);
    setObjectName(name);
    setWindowTitle(caption);
    ui_->Label1->setText(question);
    useSongFont(ui_->Label1, 10.5);
    connect(ui_->Command1, &QPushButton::clicked, this, &ConfirmationDialog::confirmed);
    connect(ui_->Command2, &QPushButton::clicked, this, &ConfirmationDialog::declined);
}

ConfirmationDialog::~ConfirmationDialog() = default;

void ConfirmationDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void ConfirmationDialog::wrapQuestionAt(int width) {
    QRect area = ui_->Label1->geometry();
    area.adjust((area.width() - width) / 2, 0, -(area.width() - width) / 2, 0);
    ui_->Label1->setGeometry(area);
}

ts2::ts2()
    : ConfirmationDialog(QStringLiteral("ts2"), QStringLiteral("迁出人口"), QStringLiteral("确实要迁出此人吗？")) {}

ts3::ts3()
    : ConfirmationDialog(QStringLiteral("ts3"), QStringLiteral("注销人口"), QStringLiteral("确实要注销此人吗？")) {}

ts4::ts4()
    : ConfirmationDialog(QStringLiteral("ts4"), QStringLiteral("迁出户口"),
                         QStringLiteral("迁出户口后会删除此户中所有人员信息，继续吗？")) {
    // After "信息，", not inside "继续".
    wrapQuestionAt(262);
}

ts5::ts5()
    : ConfirmationDialog(QStringLiteral("ts5"), QStringLiteral("注销户口"),
                         QStringLiteral("户口注销后，其中的人员信息将全部删除，继续吗？")) {}

}  // namespace huji::moveout
