#pragma once

#include <memory>
#include <optional>

#include "output/printsheet.h"
#include "store/records.h"

class QLabel;

namespace Ui {
class frmphu;
}

namespace huji::output {

// The household sheet: the household's row and, once it has moved out, where it went.
class frmphu : public PrintSheet {
    Q_OBJECT

  public:
    frmphu(const store::HouseholdRecord& household, const std::optional<store::MovedOutHousehold>& movedOut);
    ~frmphu() override;

  private:
    // The design's controls, by what they hold.
    QLabel* moveOutDateLabel() const;
    QLabel* destinationLabel() const;
    QLabel* numberLabel() const;
    QLabel* registrationDateLabel() const;
    QLabel* categoryLabel() const;
    QLabel* headNameLabel() const;
    QLabel* addressLabel() const;
    QLabel* moveInDateLabel() const;
    QLabel* moveInFromLabel() const;

    std::unique_ptr<Ui::frmphu> ui_;
};

}  // namespace huji::output
