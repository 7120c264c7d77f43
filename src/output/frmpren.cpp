#include "output/frmpren.h"

#include "register/birthdate.h"
#include "ui_frmpren.h"

namespace huji::output {

frmpren::frmpren(const store::PersonRecord& person, const std::optional<store::MovedOutPerson>& movedOut)
    : ui(std::make_unique<Ui::frmpren>()) {
    ui->setupUi(this);
    keepColoursWhenDisabled();
    ui->Label2->setText(person.householdNumber);
    ui->Label38->setText(person.name);
    ui->Label3->setText(person.relation);
    ui->Label39->setText(person.idNumber);
    ui->Label4->setText(person.sex);
    ui->Label8->setText(person.ethnicGroup);
    ui->Label29->setText(person.nativePlace);
    const rules::BirthDate born = rules::SplitBirthDate(person.birthDate);
    ui->Label30->setText(born.year);
    ui->Label31->setText(born.month);
    ui->Label36->setText(born.day);
    ui->Label34->setText(person.birthPlace);
    ui->Label41->setText(person.education);
    ui->Label6->setText(person.maritalStatus);
    ui->Label40->setText(person.occupation);
    ui->Label43->setText(person.employer);
    ui->Label23->setText(person.moveInDate);
    ui->Label28->setText(person.moveInFrom);
    if (movedOut) {
        ui->Label26->setText(movedOut->moveOutDate);
        ui->Label33->setText(movedOut->destination);
    }
}

frmpren::~frmpren() = default;

}  // namespace huji::output
