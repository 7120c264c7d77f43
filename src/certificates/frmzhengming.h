#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "certificates/kinds.h"
#include "certificates/paper.h"
#include "certificates/wording.h"
#include "store/certificates.h"

namespace Ui {
class frmzhengming;
}

class QPrinter;

namespace huji::certificates {

// Makes out a certificate: the clerk chooses its kind, types the identity card or household number,
// reads the paper as it will print and prints it (or saves it as a PDF file). The serial is given
// when it first goes to paper; printing it again prints the same certificate.
class frmzhengming : public QWidget {
    Q_OBJECT

  public:
    frmzhengming();
    ~frmzhengming() override;

  private Q_SLOTS:
    void preview();
    void print();
    void saveAsPdf();
    void forget();
    void leave();

  private:
    const Kind& chosenKind() const;
    QString subject() const;
    void showDraft(const Draft& draft);
    // The certificate that goes to paper: the one made out already, or a new one made out now from the
    // register as it stands; false, after the operator was told why, when none may be made out.
    bool makeOutOnce();
    PaperContent madeOutPaper() const;
    void printOn(QPrinter& printer);

    std::unique_ptr<Ui::frmzhengming> ui_;
    // What the clerk read in the preview: only that is made out.
    store::certificates::Request previewed_;
    std::optional<store::certificates::Issued> madeOut_;
    QString office_;
};

}  // namespace huji::certificates
