#pragma once

#include "admin/clearingdialog.h"

namespace huji::admin {

// Clears everything: the register data and the accounts, after which only "admin" exists.
class ts8 : public ClearingDialog {
    Q_OBJECT

  public:
    ts8();

  private:
    void clear(store::Connection& db, const QString& adminPasswordHash) override;
};

}  // namespace huji::admin
