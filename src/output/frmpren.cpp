#include "output/frmpren.h"

#include "aids/recordlabels.h"
#include "ui_frmpren.h"

namespace huji::output {

frmpren::frmpren(const store::PersonRecord& person, const std::optional<store::MovedOutPerson>& movedOut)
    : PrintSheet(QStringLiteral("人口页"), person.idNumber), ui_(std::make_unique<Ui::frmpren>()) {
    ui_->setupUi(this);
    keepColoursWhenDisabled();
    showPersonLabels({.householdNumber = householdNumberLabel(),
                      .name = nameLabel(),
                      .relation = relationLabel(),
                      .idNumber = idNumberLabel(),
                      .sex = sexLabel(),
                      .ethnicGroup = ethnicGroupLabel(),
                      .nativePlace = nativePlaceLabel(),
                      .birthYear = birthYearLabel(),
                      .birthMonth = birthMonthLabel(),
                      .birthDay = birthDayLabel(),
                      .birthPlace = birthPlaceLabel(),
                      .education = educationLabel(),
                      .maritalStatus = maritalStatusLabel(),
                      .occupation = occupationLabel(),
                      .employer = employerLabel(),
                      .moveInDate = moveInDateLabel(),
                      .moveInFrom = moveInFromLabel()},
                     person);
    if (movedOut) {
        moveOutDateLabel()->setText(movedOut->moveOutDate);
        destinationLabel()->setText(movedOut->destination);
    }
}

// unique_ptr needs the complete Ui::frmpren here.
frmpren::~frmpren() = default;

QLabel* frmpren::moveOutDateLabel() const {
    return ui_->Label26;
}
QLabel* frmpren::destinationLabel() const {
    return ui_->Label33;
}
QLabel* frmpren::householdNumberLabel() const {
    return ui_->Label2;
}
QLabel* frmpren::nameLabel() const {
    return ui_->Label38;
}
QLabel* frmpren::relationLabel() const {
    return ui_->Label3;
}
QLabel* frmpren::idNumberLabel() const {
    return ui_->Label39;
}
QLabel* frmpren::sexLabel() const {
    return ui_->Label4;
}
QLabel* frmpren::ethnicGroupLabel() const {
    return ui_->Label8;
}
QLabel* frmpren::nativePlaceLabel() const {
    return ui_->Label29;
}
QLabel* frmpren::birthYearLabel() const {
    return ui_->Label30;
}
QLabel* frmpren::birthMonthLabel() const {
    return ui_->Label31;
}
QLabel* frmpren::birthDayLabel() const {
    return ui_->Label36;
}
QLabel* frmpren::birthPlaceLabel() const {
    return ui_->Label34;
}
QLabel* frmpren::educationLabel() const {
    return ui_->Label41;
}
QLabel* frmpren::maritalStatusLabel() const {
    return ui_->Label6;
}
QLabel* frmpren::occupationLabel() const {
    return ui_->Label40;
}
QLabel* frmpren::employerLabel() const {
    return ui_->Label43;
}
QLabel* frmpren::moveInDateLabel() const {
    return ui_->Label23;
}
QLabel* frmpren::moveInFromLabel() const {
    return ui_->Label28;
}

}  // namespace huji::output
