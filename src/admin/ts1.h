#pragma once

#include <memory>

#include "shell/confirmationdialog.h"

namespace Ui {
class ts1;
}

namespace huji::admin {

// Asks whether the account entered in the delete-user screen is really to be deleted.
class ts1 : public ConfirmationDialog {
    Q_OBJECT

  public:
    explicit ts1(QWidget* parent = nullptr);
    ~ts1() override;

  private:
    std::unique_ptr<Ui::ts1> ui_;
};

}  // namespace huji::admin
