#pragma once

#include <memory>

#include "shell/confirmationdialog.h"

class QLabel;
class QPushButton;

namespace Ui {
class confirmation;
}

namespace huji::moveout {

// A question beside the main window with "确定" and "取消"; the record screen that opened it does the work.
class QuestionDialog : public ConfirmationDialog {
    Q_OBJECT

  public:
    ~QuestionDialog() override;

  protected:
    QuestionDialog(const QString& name, const QString& caption, const QString& question);
    // Narrows the centred question so that a long one breaks where it reads best.
    void wrapQuestionAt(int width);

  private:
    // The design's controls, by what they hold.
    QLabel* questionLabel() const;
    QPushButton* okButton() const;
    QPushButton* cancelButton() const;

    std::unique_ptr<Ui::confirmation> ui_;
};

// Moving a person out.
class ts2 final : public QuestionDialog {
    Q_OBJECT
  public:
    ts2();
};

// Cancelling a person.
class ts3 final : public QuestionDialog {
    Q_OBJECT
  public:
    ts3();
};

// Moving a household out.
class ts4 final : public QuestionDialog {
    Q_OBJECT
  public:
    ts4();
};

// Cancelling a household.
class ts5 final : public QuestionDialog {
    Q_OBJECT
  public:
    ts5();
};

}  // namespace huji::moveout
