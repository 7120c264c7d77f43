#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "store/records.h"

namespace Ui {
class frmhomexg;
}

namespace huji::query {

// A household's record: its category and address may be corrected unless the household has moved out.
class frmhomexg : public QWidget {
    Q_OBJECT

  public:
    explicit frmhomexg(QWidget* parent = nullptr);
    ~frmhomexg() override;

    // Lays the screen out for the household (read-only when it has moved out) and shows its record.
    void showHousehold(const store::HouseholdRecord& household, const std::optional<store::MovedOutHousehold>& moveOut);

  private:
    void saveCorrection();
    void resetEntries();
    void leave();
    void showValues();

    std::unique_ptr<Ui::frmhomexg> ui_;
    // The record as it was shown, for "重置" and to tell whether anything was changed.
    store::HouseholdRecord shownHousehold_;
};

}  // namespace huji::query
