#pragma once

#include <memory>

#include "admin/accountscreen.h"

class QLineEdit;

namespace Ui {
class frmzj;
}

namespace huji::admin {

// Adds an operator account.
class frmzj : public AccountScreen {
    Q_OBJECT

  public:
    explicit frmzj(QWidget* parent = nullptr);
    ~frmzj() override;

  private Q_SLOTS:
    void addAccount();
    void cancel();

  private:
    // The design's controls, by what they hold.
    QLineEdit* nameBox() const;
    QLineEdit* passwordBox() const;
    QLineEdit* confirmationBox() const;

    std::unique_ptr<Ui::frmzj> ui_;
};

}  // namespace huji::admin
