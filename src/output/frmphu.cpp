#include "output/frmphu.h"

#include "ui_frmphu.h"

namespace huji::output {

frmphu::frmphu(const store::HouseholdRecord& household, const std::optional<store::MovedOutHousehold>& movedOut)
    : PrintSheet(QStringLiteral("户口页"), household.number), ui_(std::make_unique<Ui::frmphu>()) {
    ui_->setupUi(this);
    keepColoursWhenDisabled();
    ui_->Label3->setText(household.number);
    ui_->Label7->setText(household.registrationDate);
    ui_->Label11->setText(household.category);
    ui_->Label16->setText(household.headName);
    ui_->Label17->setText(household.address);
    ui_->Label9->setText(household.moveInDate);
    ui_->Label18->setText(household.moveInFrom);
    if (movedOut) {
        ui_->Label13->setText(movedOut->moveOutDate);
        ui_->Label19->setText(movedOut->destination);
    }
}

frmphu::~frmphu() = default;

}  // namespace huji::output
