#include "admin/ts1.h"

#include "shell/fonts.h"
#include "ui_ts1.h"

namespace huji::admin {

ts1::ts1(QWidget* parent) : ConfirmationDialog(parent), ui_(std::make_unique<Ui::ts1>()) {
    ui_->setupUi(this);
    // The question in the face of the other confirmations.
    useSongFont(questionLabel(), 10.5);
    answerWith(okButton(), cancelButton());
}

ts1::~ts1() = default;

QLabel* ts1::questionLabel() const {
    return ui_->Label1;
}
QPushButton* ts1::okButton() const {
    return ui_->Command1;
}
QPushButton* ts1::cancelButton() const {
    return ui_->Command2;
}

}  // namespace huji::admin
