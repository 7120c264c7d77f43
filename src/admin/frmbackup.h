#pragma once

#include <QWidget>
#include <memory>

#include "admin/commondialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class frmbackup;
}

namespace huji::admin {

// Copies a chosen database file to a chosen file name.
class frmbackup : public QWidget {
    Q_OBJECT

  public:
    explicit frmbackup(QWidget* parent = nullptr);
    ~frmbackup() override;

  private Q_SLOTS:
    void chooseSource();
    void chooseDestination();
    void copyDatabase();
    void leave();

  private:
    // The design's controls, by what they hold.
    QLabel* pictureLabel() const;
    QPushButton* chooseSourceButton() const;
    QPushButton* chooseDestinationButton() const;
    QPushButton* backUpButton() const;
    QPushButton* closeButton() const;
    QLineEdit* sourceBox() const;
    QLineEdit* destinationBox() const;

    std::unique_ptr<Ui::frmbackup> ui_;
    CommonDialog commonDialog1_;
    CommonDialog commonDialog2_;
};

}  // namespace huji::admin
