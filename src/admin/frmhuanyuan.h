#pragma once

#include <QList>
#include <QWidget>
#include <memory>

#include "store/backups.h"

namespace Ui {
class frmhuanyuan;
}

namespace huji::admin {

// Lists the program's copies of the register and puts a chosen one back as the register.
class frmhuanyuan : public QWidget {
    Q_OBJECT

  public:
    explicit frmhuanyuan(QWidget* parent = nullptr);
    ~frmhuanyuan() override;

  private Q_SLOTS:
    void restoreChosenCopy();
    void leave();

  private:
    void showCopies();
    // The copy the clerk has chosen; null when none is.
    const store::backups::CopyInfo* chosenCopy() const;

    std::unique_ptr<Ui::frmhuanyuan> ui_;
    QList<store::backups::CopyInfo> copies_;
};

}  // namespace huji::admin
