#pragma once

#include <memory>

#include "shell/confirmationdialog.h"

class QLabel;
class QPushButton;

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
    // The design's controls, by what they hold.
    QLabel* questionLabel() const;
    QPushButton* okButton() const;
    QPushButton* cancelButton() const;

    std::unique_ptr<Ui::ts1> ui_;
};

}  // namespace huji::admin
