#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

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

    // The design's controls, by what they hold.
    QLabel* headingLabel() const;
    QLabel* pictureLabel() const;
    QLineEdit* prefixBox() const;
    QLineEdit* serialBox() const;
    QPushButton* cancelButton() const;
    QPushButton* findButton() const;

    std::unique_ptr<Ui::frmcxh> ui_;
};

}  // namespace huji::query
