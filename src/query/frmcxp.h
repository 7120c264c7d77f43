#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class frmcxp;
}

namespace huji::query {

// Asks for an identity card number before the person's record is shown for correction.
class frmcxp : public QWidget {
    Q_OBJECT

  public:
    explicit frmcxp(QWidget* parent = nullptr);
    ~frmcxp() override;

  private:
    void findPerson();
    void leave();

    std::unique_ptr<Ui::frmcxp> ui_;
};

}  // namespace huji::query
