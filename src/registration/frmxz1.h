#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class frmxz1;
}

namespace huji::registration {

// The check before a person is added to or moved into an existing household: the household's
// number and the kind of operation. It can also find a number from the head's identity card number.
class frmxz1 : public QWidget {
    Q_OBJECT

  public:
    explicit frmxz1(QWidget* parent = nullptr);
    ~frmxz1() override;

  private Q_SLOTS:
    void confirm();
    void findHouseholdOfHead();
    void cancel();

  private:
    void refuseNumber(const QString& message);

    std::unique_ptr<Ui::frmxz1> ui_;
};

}  // namespace huji::registration
