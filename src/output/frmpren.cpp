#include "output/frmpren.h"

#include "register/birthdate.h"
#include "ui_frmpren.h"

namespace huji::output {

frmpren::frmpren(const store::PersonRecord& person, const std::optional<store::MovedOutPerson>& movedOut)
    : ui_(std::make_unique<Ui::frmpren>()) {
    ui_->setupUi(this);
    keepColoursWhenDisabled();
    ui_->Label2->setText(person.householdNumber);
    ui_->Label38->setText(person.name);
    ui_->Label3->setText(person.relation);
    ui_->Label39->setText(person.idNumber);
    ui_->Label4->setText(person.sex);
    ui_->Label8->setText(person.ethnicGroup);
    ui_->Label29->setText(person.nativePlace);
    const rules::BirthDate born = rules::SplitBirthDate(person.birthDate);
    ui_->Label30->setText(born.year);
    ui_->Label31->setText(born.month);
    ui_->Label36->setText(born.day);
    ui_->Label34->setText(person.birthPlace);
    ui_->Label41->setText(person.education);
    ui_->Label6->setText(person.maritalStatus);
    ui_->Label40->setText(person.occupation);
    ui_->Label43->setText(person.employer);
    ui_->Label23->setText(person.moveInDate);
    ui_->Label28->setText(person.moveInFrom);
    if (movedOut) {
        ui_->Label26->setText(movedOut->moveOutDate);
        ui_->Label33->setText(movedOut->destination);
    }
}

frmpren::~frmpren() = default;

}  // namespace huji::output
