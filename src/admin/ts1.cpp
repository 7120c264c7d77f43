#include "admin/ts1.h"

#include "shell/fonts.h"
#include "ui_ts1.h"

namespace huji::admin {

ts1::ts1(QWidget* parent) : ConfirmationDialog(parent), ui_(std::make_unique<Ui::ts1>()) {
    ui_->setupUi(this);
    // The question in the face of the other confirmations.
    useSongFont(ui_->Label1, 10.5);
    answerWith(ui_->Command1, ui_->Command2);
}

ts1::~ts1() = default;

}  // namespace huji::admin
