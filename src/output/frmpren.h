#pragma once

#include <memory>
#include <optional>

#include "output/printsheet.h"
#include "store/records.h"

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
    std::unique_ptr<Ui::frmpren> ui_;
};

}  // namespace huji::output
