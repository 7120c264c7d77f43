#include "output/frmphu.h"

#include "aids/recordlabels.h"
#include "ui_frmphu.h"

namespace huji::output {

frmphu::frmphu(const store::HouseholdRecord& household, const std::optional<store::MovedOutHousehold>& movedOut)
    : PrintSheet(QStringLiteral("户口页"), household.number), ui_(std::make_unique<Ui::frmphu>()) {
    ui_->setupUi(this);
    keepColoursWhenDisabled();
    showHouseholdLabels(*ui_, household);
    if (movedOut) {
        ui_->Label13->setText(movedOut->moveOutDate);
        ui_->Label19->setText(movedOut->destination);
    }
}

frmphu::~frmphu() = default;

}  // namespace huji::output
