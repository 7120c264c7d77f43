#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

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

    // The design's controls, by what they hold.
    QLabel* headingLabel() const;
    QLabel* pictureLabel() const;
    QLineEdit* prefixBox() const;
    QLineEdit* serialBox() const;
    QRadioButton* addOption() const;
    QRadioButton* moveInOption() const;
    QLineEdit* headIdNumberBox() const;
    QLabel* foundNumberLabel() const;
    QPushButton* confirmButton() const;
    QPushButton* findButton() const;
    QPushButton* cancelButton() const;

    std::unique_ptr<Ui::frmxz1> ui_;
};

}  // namespace huji::registration
