/*
 * Builds the yes-or-no questions asked before a person or household is moved out or cancelled.
 * QuestionDialog fills one shared form and wires its two buttons; each subclass supplies its name,
 * caption and question, and some adjust the result afterwards.
 */
#include "moveout/confirmation.h"

#include "shell/fonts.h"
#include "ui_confirmation.h"

namespace huji::moveout {

QuestionDialog::QuestionDialog(const QString& name, const QString& caption, const QString& question)
    : ui_(std::make_unique<Ui::confirmation>()) {
    ui_->setupUi(this);
    setObjectName(name);
    setWindowTitle(caption);
    questionLabel()->setText(question);
    useSongFont(questionLabel(), 10.5);
    answerWith(okButton(), cancelButton());
}

// Defined here because unique_ptr needs the complete Ui::confirmation to delete it, and the header
// only declares that type.
QuestionDialog::~QuestionDialog() = default;

QLabel* QuestionDialog::questionLabel() const {
    return ui_->Label1;
}
QPushButton* QuestionDialog::okButton() const {
    return ui_->Command1;
}
QPushButton* QuestionDialog::cancelButton() const {
    return ui_->Command2;
}

void QuestionDialog::wrapQuestionAt(int width) {
    QRect area = questionLabel()->geometry();
    // Takes half the surplus from each side, so the centre stays put: a label 300 wide narrowed to
    // 262 loses 19 on the left and 19 on the right.
    area.adjust((area.width() - width) / 2, 0, -(area.width() - width) / 2, 0);
    questionLabel()->setGeometry(area);
}

ts2::ts2() : QuestionDialog(QStringLiteral("ts2"), QStringLiteral("迁出人口"), QStringLiteral("确实要迁出此人吗？")) {
    // The person's row stays, marked moved out; the other questions remove rows.
    letEnterConfirm();
}

ts3::ts3() : QuestionDialog(QStringLiteral("ts3"), QStringLiteral("注销人口"), QStringLiteral("确实要注销此人吗？")) {}

ts4::ts4()
    : QuestionDialog(QStringLiteral("ts4"), QStringLiteral("迁出户口"),
                     QStringLiteral("迁出户口后会删除此户中所有人员信息，继续吗？")) {
    // After "信息，", not inside "继续".
    wrapQuestionAt(262);
}

ts5::ts5()
    : QuestionDialog(QStringLiteral("ts5"), QStringLiteral("注销户口"),
                     QStringLiteral("户口注销后，其中的人员信息将全部删除，继续吗？")) {}

}  // namespace huji::moveout
