#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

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

    // The design's controls, by what they hold.
    QLabel* headingLabel() const;
    QLabel* pictureLabel() const;
    QLineEdit* idNumberBox() const;
    QPushButton* cancelButton() const;
    QPushButton* findButton() const;

    std::unique_ptr<Ui::frmcxp> ui_;
};

}  // namespace huji::query
