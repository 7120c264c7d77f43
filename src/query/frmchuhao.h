#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class frmchuhao;
}

namespace huji::query {

// Finds the household number of the household whose head has a given identity card number.
class frmchuhao : public QWidget {
    Q_OBJECT

  public:
    explicit frmchuhao(QWidget* parent = nullptr);
    ~frmchuhao() override;

  private:
    void findHouseholdNumber();
    void leave();

    // The design's controls, by what they hold.
    QLineEdit* headIdNumberBox() const;
    QLabel* foundNumberLabel() const;
    QPushButton* closeButton() const;
    QPushButton* findButton() const;

    std::unique_ptr<Ui::frmchuhao> ui_;
};

}  // namespace huji::query
