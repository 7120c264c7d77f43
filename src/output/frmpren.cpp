#include "output/frmpren.h"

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
    // The birth date is stored as year, month and day without separators: 4, 2 and 1 or 2 characters.
    ui->Label30->setText(person.birthDate.mid(0, 4));
    ui->Label31->setText(person.birthDate.mid(4, 2));
    ui->Label36->setText(person.birthDate.mid(6, 2));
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
