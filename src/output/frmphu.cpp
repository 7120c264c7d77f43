#include "output/frmphu.h"

#include "ui_frmphu.h"

namespace huji::output {

frmphu::frmphu(const store::HouseholdRecord& household, const std::optional<store::MovedOutHousehold>& movedOut)
    : ui(std::make_unique<Ui::frmphu>()) {
    ui->setupUi(this);
    keepColoursWhenDisabled();
    ui->Label3->setText(household.number);
    ui->Label7->setText(household.registrationDate);
    ui->Label11->setText(household.category);
    ui->Label16->setText(household.headName);
    ui->Label17->setText(household.address);
    ui->Label9->setText(household.moveInDate);
    ui->Label18->setText(household.moveInFrom);
    if (movedOut) {
        ui->Label13->setText(movedOut->moveOutDate);
        ui->Label19->setText(movedOut->destination);
    }
}

frmphu::~frmphu() = default;

}  // namespace huji::output
