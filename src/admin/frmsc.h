#pragma once

#include <QPointer>
#include <memory>

#include "admin/accountscreen.h"

class QLineEdit;
class QPushButton;

namespace Ui {
class frmsc;
}

namespace huji::admin {

class ts1;

// Deletes an operator account after its password has been given and the deletion confirmed.
class frmsc : public AccountScreen {
    Q_OBJECT

  public:
    explicit frmsc(QWidget* parent = nullptr);
    ~frmsc() override;

  private Q_SLOTS:
    void requestDeletion();
    void cancel();
    void deleteAccount();
    void keepAccount();

  private:
    void askForConfirmation();
    void endConfirmation();
    QString enteredName() const;

    // The design's controls, by what they hold.
    QLineEdit* nameBox() const;
    QLineEdit* passwordBox() const;
    QPushButton* deleteButton() const;
    QPushButton* cancelButton() const;

    std::unique_ptr<Ui::frmsc> ui_;
    QPointer<ts1> confirmation_;
};

}  // namespace huji::admin
