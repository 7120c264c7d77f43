#pragma once

#include "admin/clearingdialog.h"

namespace huji::admin {

// Clears the user data: afterwards only "admin" exists, with the initial password.
class ts6 : public ClearingDialog {
    Q_OBJECT

  public:
    ts6();

  private:
    void clear(store::Connection& db, const QString& adminPasswordHash) override;
};

}  // namespace huji::admin
