/*
 * Builds the exit question from its designed form and passes its two button clicks on as signals;
 * it neither closes itself nor ends the program.
 */
#include "shell/exit1.h"

#include "shell/pictures.h"
#include "ui_exit1.h"

namespace huji {

exit1::exit1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::exit1>()) {
    ui_->setupUi(this);
    pictureLabel()->setPixmap(pictures::warning());
    connect(okButton(), &QPushButton::clicked, this, &exit1::confirmed);
    connect(cancelButton(), &QPushButton::clicked, this, &exit1::cancelled);
}

// Defined here because unique_ptr needs the complete Ui::exit1 to delete it.
exit1::~exit1() = default;

QLabel* exit1::pictureLabel() const {
    return ui_->Image1;
}
QPushButton* exit1::okButton() const {
    return ui_->Command1;
}
QPushButton* exit1::cancelButton() const {
    return ui_->Command2;
}

}  // namespace huji
