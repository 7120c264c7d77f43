/*
 * Shows the exit question with a warning picture and passes its buttons' clicks on as signals,
 * without ending anything itself.
 */
#include "shell/exit1.h"

#include "shell/pictures.h"
#include "ui_exit1.h"

namespace huji {

exit1::exit1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::exit1>()) {
    ui_->setupUi(this);
    ui_->Image1->setPixmap(pictures::warning());
    connect(ui_->Command1, &QPushButton::clicked, this, &exit1::confirmed);
    connect(ui_->Command2, &QPushButton::clicked, this, &exit1::cancelled);
}

exit1::~exit1() = default;

}  // namespace huji
