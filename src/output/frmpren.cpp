#include "output/frmpren.h"

#include "aids/recordlabels.h"
#include "ui_frmpren.h"

namespace huji::output {

frmpren::frmpren(const store::PersonRecord& person, const std::optional<store::MovedOutPerson>& movedOut)
    : PrintSheet(QStringLiteral("人口页"), person.idNumber), ui_(std::make_unique<Ui::frmpren>()) {
    ui_->setupUi(this);
    keepColoursWhenDisabled();
    showPersonLabels(*ui_, person);
    if (movedOut) {
        ui_->Label26->setText(movedOut->moveOutDate);
        ui_->Label33->setText(movedOut->destination);
    }
}

frmpren::~frmpren() = default;

}  // namespace huji::output
