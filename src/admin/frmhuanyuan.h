#pragma once

#include <QList>
#include <QWidget>
#include <memory>

#include "store/backups.h"

class QPushButton;
class QTableWidget;

namespace Ui {
class frmhuanyuan;
}

namespace huji::admin {

// Lists the program's copies of the register and puts a chosen one back as the register. A backup
// kept elsewhere (on a USB stick) is chosen as a file, brought into the copies' folder and put back
// as a listed copy is, with the same checks.
class frmhuanyuan : public QWidget {
    Q_OBJECT

  public:
    explicit frmhuanyuan(QWidget* parent = nullptr);
    ~frmhuanyuan() override;

  private Q_SLOTS:
    void restoreChosenCopy();
    void restoreFromFile();
    void leave();

  private:
    enum class Outcome { Restored, NotDone, Failed };
    // How the clerk is asked and the log is told about what is put back.
    struct Offer {
        QString name;      // in a refusal
        QString question;  // before the restore
        QString logged;    // in the log's row
    };

    void showCopies();
    // The copy the clerk has chosen; null when none is.
    const store::backups::CopyInfo* chosenCopy() const;
    // The copy put back once the clerk agrees. NotDone when it is no register or the clerk declines;
    // Failed when the restore itself refused it or failed (the folder may have changed meanwhile).
    Outcome restoreCopy(const store::backups::CopyInfo& copy, const Offer& offer);
    // The chosen file copied byte for byte into the copies' folder; empty, with the clerk told why,
    // when it cannot be read or written there.
    QString bringIntoCopies(const QString& chosen);

    // The design's controls, by what they hold.
    QTableWidget* copiesGrid() const;
    QPushButton* restoreButton() const;
    QPushButton* closeButton() const;
    QPushButton* restoreFromFileButton() const;

    std::unique_ptr<Ui::frmhuanyuan> ui_;
    QList<store::backups::CopyInfo> copies_;
};

}  // namespace huji::admin
