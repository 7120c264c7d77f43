#pragma once

#include <QWidget>
#include <memory>

#include "moveout/screenflow.h"

namespace Ui {
class idcheck;
}

namespace huji::moveout {

// The verification screens that ask for a person's identity card number before the record screen opens.
class IdCheckScreen : public QWidget {
    Q_OBJECT

  public:
    ~IdCheckScreen() override;

  protected:
    explicit IdCheckScreen(const CheckTexts& texts);

    // The emptiness test looks at the box as typed, so blanks alone count as a number.
    bool nothingTyped() const;
    // The number for the look-ups: the typed text without surrounding blanks.
    QString typedNumber() const;
    // The box stays as typed and takes the focus.
    void warnNothingTyped(const QString& text);
    // The box is emptied and takes the focus.
    void refuse(const QString& text, const QString& title);
    // This screen gives way to the record screen.
    void openRecord(QWidget* record);

  private Q_SLOTS:
    virtual void enter() = 0;
    void cancel();

  private:
    std::unique_ptr<Ui::idcheck> ui_;
};

}  // namespace huji::moveout
