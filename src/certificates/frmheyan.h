#pragma once

#include <QWidget>
#include <memory>

#include "certificates/verification.h"

namespace Ui {
class frmheyan;
}

namespace huji::certificates {

// Checks a certificate by its serial and check code: what it said, when and by whom it was made out,
// whether it was withdrawn and whether the register still says the same; and withdraws it.
class frmheyan : public QWidget {
    Q_OBJECT

  public:
    frmheyan();
    ~frmheyan() override;

  private Q_SLOTS:
    void check();
    void withdraw();
    void forget();
    void leave();

  private:
    // Reads the certificate shown again and shows what was found; false when the register failed.
    bool showCertificate(const QString& serial, const QString& checkCode);
    bool confirmWithdrawal(const QString& reason);

    std::unique_ptr<Ui::frmheyan> ui_;
    Verification shown_;
};

}  // namespace huji::certificates
