#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "store/connection.h"
#include "store/operations.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace huji {
class ConfirmationDialog;
}

namespace huji::moveout {

// The controls a record screen shows or hides between its move-out and cancel layouts.
struct RecordControls {
    QAbstractButton* moveOutButton;        // "迁出此人" / "迁出此户"
    QAbstractButton* moveOutLayoutCancel;  // "取消" of the move-out layout
    QAbstractButton* cancelLayoutCancel;   // "取消" of the cancel layout
    QAbstractButton* cancelButton;         // "注销"
    QLineEdit* destinationBox;
    QLabel* requiredMark;
    QLabel* destinationDisplay;
    QWidget* movedOutOptions;
    QRadioButton* notMovedOut;
    QRadioButton* movedOut;
    QLabel* moveOutDate;
};

// One confirmed change of the register: the question asked first, the store work, the notice after it.
struct RecordOperation {
    std::function<ConfirmationDialog*()> question;
    std::function<store::operations::Refusal(store::Connection&)> work;
    QString notice;
};

// What the person and household record screens share: the two layouts, the moved-out display and
// the way a confirmation dialog is asked and answered.
class RecordScreen : public QWidget {
    Q_OBJECT

  public:
    ~RecordScreen() override;

    // The layout of the cancel verification screen; the move-out layout is the one designed.
    void useCancelLayout();
    // Whether the record has moved out, with the stored date and destination when it has.
    void showMoveOutState(bool movedOut, const QString& date, const QString& destination);

  protected:
    RecordScreen();
    // Call once the controls exist.
    void adopt(const RecordControls& controls, const QString& cancelCaption, RecordOperation moveOut,
               RecordOperation cancellation);
    // The destination as stored: the typed text without surrounding blanks.
    QString destination() const;

  private Q_SLOTS:
    void requestMoveOut();
    void requestCancellation();
    void confirm();
    void decline();
    void leave();

  private:
    // Shows and enables the controls of one layout, hides and disables those of the other.
    void showLayout(bool cancelLayout);
    void ask(const RecordOperation* operation);
    // The record is no longer as the screen shows it: another workstation moved it out or removed it.
    void leaveRefused(store::operations::Refusal refusal);

    RecordControls controls_{};
    QString cancelCaption_;
    RecordOperation moveOut_;
    RecordOperation cancellation_;
    const RecordOperation* pending_ = nullptr;
    ConfirmationDialog* dialog_ = nullptr;
};

}  // namespace huji::moveout
