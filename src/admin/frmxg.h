#pragma once

#include <memory>

#include "admin/accountscreen.h"

class QLineEdit;
class QPushButton;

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
    // The design's controls, by what they hold.
    QLineEdit* nameBox() const;
    QLineEdit* oldPasswordBox() const;
    QLineEdit* newPasswordBox() const;
    QLineEdit* confirmationBox() const;
    QPushButton* changeButton() const;
    QPushButton* cancelButton() const;

    std::unique_ptr<Ui::frmxg> ui_;
};

}  // namespace huji::admin
