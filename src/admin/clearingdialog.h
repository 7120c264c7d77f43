#pragma once

#include <QString>
#include <memory>

#include "shell/confirmationdialog.h"
#include "store/connection.h"

class QLabel;
class QPushButton;

namespace Ui {
class ClearingDialog;
}

namespace huji::admin {

// The confirmation dialogs that empty part of the database, opened straight from the menu. While
// one is open the main window is disabled as a whole; either answer gives the main window back.
class ClearingDialog : public ConfirmationDialog {
    Q_OBJECT

  public:
    ~ClearingDialog() override;

  protected:
    struct Wording {
        QString name;
        QString caption;
        QString warning;
        QString done;
    };
    enum class Accounts { Kept, Recreated };
    ClearingDialog(const Wording& wording, Accounts accounts);

  private Q_SLOTS:
    void keepData();
    void clearData();

  private:
    // One transaction: all of it happens, or nothing.
    virtual void clear(store::Connection& db, const QString& adminPasswordHash) = 0;
    void restoreMainWindow();

    // The design's controls, by what they hold.
    QLabel* warningLabel() const;
    QLabel* pictureLabel() const;
    QPushButton* keepButton() const;
    QPushButton* clearButton() const;

    std::unique_ptr<Ui::ClearingDialog> ui_;
    QString done_;
    Accounts accounts_;
};

}  // namespace huji::admin
