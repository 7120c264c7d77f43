#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class frmcxh;
}

namespace huji::query {

// Asks for a household number before the household's record is shown for correction.
class frmcxh : public QWidget {
    Q_OBJECT

  public:
    explicit frmcxh(QWidget* parent = nullptr);
    ~frmcxh() override;

  private:
    void findHousehold();
    void leave();

    std::unique_ptr<Ui::frmcxh> ui_;
};

}  // namespace huji::query
