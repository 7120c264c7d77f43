#pragma once

#include "admin/clearingdialog.h"

namespace huji::admin {

// Clears the register data: every household and person, moved out or not. The accounts stay.
class ts7 : public ClearingDialog {
    Q_OBJECT

  public:
    ts7();

  private:
    void clear(store::Connection& db, const QString& adminPasswordHash) override;
};

}  // namespace huji::admin
