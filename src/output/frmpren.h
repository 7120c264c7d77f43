#pragma once

#include <memory>
#include <optional>

#include "output/printsheet.h"
#include "store/records.h"

class QLabel;

namespace Ui {
class frmpren;
}

namespace huji::output {

// The person sheet: the person's row and, once the person has moved out, where to.
class frmpren : public PrintSheet {
    Q_OBJECT

  public:
    frmpren(const store::PersonRecord& person, const std::optional<store::MovedOutPerson>& movedOut);
    ~frmpren() override;

  private:
    // The design's controls, by what they hold.
    QLabel* moveOutDateLabel() const;
    QLabel* destinationLabel() const;
    QLabel* householdNumberLabel() const;
    QLabel* nameLabel() const;
    QLabel* relationLabel() const;
    QLabel* idNumberLabel() const;
    QLabel* sexLabel() const;
    QLabel* ethnicGroupLabel() const;
    QLabel* nativePlaceLabel() const;
    QLabel* birthYearLabel() const;
    QLabel* birthMonthLabel() const;
    QLabel* birthDayLabel() const;
    QLabel* birthPlaceLabel() const;
    QLabel* educationLabel() const;
    QLabel* maritalStatusLabel() const;
    QLabel* occupationLabel() const;
    QLabel* employerLabel() const;
    QLabel* moveInDateLabel() const;
    QLabel* moveInFromLabel() const;

    std::unique_ptr<Ui::frmpren> ui_;
};

}  // namespace huji::output
