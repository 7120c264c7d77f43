#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "store/connection.h"
#include "store/operations.h"
#include "store/records.h"

class QLineEdit;

namespace Ui {
class frmpeoplexg;
}

namespace huji::query {

// A person's record: six of its values may be corrected unless the person has moved out.
class frmpeoplexg : public QWidget {
    Q_OBJECT

  public:
    explicit frmpeoplexg(QWidget* parent = nullptr);
    ~frmpeoplexg() override;

    // Lays the screen out for the person (read-only when the person's row says moved out) and shows the
    // record; the move-out row, when there is one, gives the date and destination.
    void showPerson(const store::PersonRecord& person, const std::optional<store::MovedOutPerson>& moveOut);

  private:
    void saveCorrection();
    void resetEntries();
    void leave();
    void showValues();
    // A box whose new value must be given and must not be registered already.
    struct UniqueValueRule {
        QLineEdit* box;
        QString shown;
        QString emptyMessage;
        QString takenMessage;
        bool emptiedWhenTaken;
        std::function<bool(store::Connection&, const QString&)> taken;
    };

    // The checks of "修改" in their order; false when one refused (the operator has been told).
    bool uniqueValueAccepted(const UniqueValueRule& rule);
    bool nameAccepted();
    bool idNumberAccepted();
    bool listChoicesAccepted();
    bool refusesTakenKey(store::operations::Refusal taken);
    store::PersonCorrection typedCorrection() const;

    std::unique_ptr<Ui::frmpeoplexg> ui_;
    // The record as it was shown: for "重置", to tell whether anything was changed, and to find the row.
    store::PersonRecord shownPerson_;
};

}  // namespace huji::query
