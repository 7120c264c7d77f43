#pragma once

#include <QWidget>
#include <initializer_list>
#include <memory>

class QLineEdit;

class QPushButton;
class QRadioButton;
class QTextEdit;

namespace Ui {
class frmczhuzhi;
}

namespace huji::query {

// Finds a household's registered address by its number or by the identity card number of one of its persons.
class frmczhuzhi : public QWidget {
    Q_OBJECT

  public:
    explicit frmczhuzhi(QWidget* parent = nullptr);
    ~frmczhuzhi() override;

  private:
    // Choosing a way of asking; only the newly selected option acts.
    void askForHouseholdNumber(bool selected);
    void askForAddress(bool selected);
    // The chosen way's boxes become usable; the other way's are emptied and disabled, and the answer goes.
    void askWith(std::initializer_list<QLineEdit*> chosen, std::initializer_list<QLineEdit*> other);
    void lookUp();
    void leave();
    void lookUpByHouseholdNumber();
    void lookUpByIdNumber();
    void showAddress(const QString& address);

    // The design's controls, by what they hold.
    QRadioButton* byNumberOption() const;
    QLineEdit* prefixBox() const;
    QLineEdit* serialBox() const;
    QRadioButton* byIdNumberOption() const;
    QLineEdit* idNumberBox() const;
    QTextEdit* addressText() const;
    QPushButton* closeButton() const;
    QPushButton* findButton() const;

    std::unique_ptr<Ui::frmczhuzhi> ui_;
};

}  // namespace huji::query
