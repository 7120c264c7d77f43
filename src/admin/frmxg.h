#pragma once

#include <memory>

#include "admin/accountscreen.h"

namespace Ui {
class frmxg;
}

namespace huji::admin {

// Changes the password of an operator account, given the old one.
class frmxg : public AccountScreen {
    Q_OBJECT

  public:
    explicit frmxg(QWidget* parent = nullptr);
    ~frmxg() override;

  private Q_SLOTS:
    void changePassword();
    void cancel();

  private:
    std::unique_ptr<Ui::frmxg> ui_;
};

}  // namespace huji::admin
