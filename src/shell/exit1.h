#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;

namespace Ui {
class exit1;
}

namespace huji {

// The exit question, a separate top-level window beside the main window.
class exit1 : public QWidget {
    Q_OBJECT

  public:
    explicit exit1(QWidget* parent = nullptr);
    ~exit1() override;

  Q_SIGNALS:
    void confirmed();
    void cancelled();

  private:
    // The design's controls, by what they hold.
    QLabel* pictureLabel() const;
    QPushButton* okButton() const;
    QPushButton* cancelButton() const;

    std::unique_ptr<Ui::exit1> ui_;
};

}  // namespace huji
