#include "output/frmphu.h"

#include "aids/recordlabels.h"
#include "ui_frmphu.h"

namespace huji::output {

frmphu::frmphu(const store::HouseholdRecord& household, const std::optional<store::MovedOutHousehold>& movedOut)
    : PrintSheet(QStringLiteral("户口页"), household.number), ui_(std::make_unique<Ui::frmphu>()) {
    ui_->setupUi(this);
    keepColoursWhenDisabled();
    showHouseholdLabels({.number = numberLabel(),
                         .registrationDate = registrationDateLabel(),
                         .category = categoryLabel(),
                         .headName = headNameLabel(),
                         .address = addressLabel(),
                         .moveInDate = moveInDateLabel(),
                         .moveInFrom = moveInFromLabel()},
                        household);
    if (movedOut) {
        moveOutDateLabel()->setText(movedOut->moveOutDate);
        destinationLabel()->setText(movedOut->destination);
    }
}

// Defined here because unique_ptr needs the complete Ui::frmphu to delete it.
frmphu::~frmphu() = default;

QLabel* frmphu::moveOutDateLabel() const {
    return ui_->Label13;
}
QLabel* frmphu::destinationLabel() const {
    return ui_->Label19;
}
QLabel* frmphu::numberLabel() const {
    return ui_->Label3;
}
QLabel* frmphu::registrationDateLabel() const {
    return ui_->Label7;
}
QLabel* frmphu::categoryLabel() const {
    return ui_->Label11;
}
QLabel* frmphu::headNameLabel() const {
    return ui_->Label16;
}
QLabel* frmphu::addressLabel() const {
    return ui_->Label17;
}
QLabel* frmphu::moveInDateLabel() const {
    return ui_->Label9;
}
QLabel* frmphu::moveInFromLabel() const {
    return ui_->Label18;
}

}  // namespace huji::output
