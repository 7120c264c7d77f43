/*
 * Takes an identity card number and has openPersonRecord() show that person's record. An empty box
 * is refused before the register is asked, and a number that is not found is refused afterwards.
 */
#include "query/frmcxp.h"

#include "aids/refusal.h"
#include "query/screenwork.h"
#include "shell/characterlimit.h"
#include "shell/guard.h"
#include "shell/screens.h"
#include "ui_frmcxp.h"

namespace huji::query {

frmcxp::frmcxp(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmcxp>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    // The operator types at once where the number goes.
    setFocusProxy(idNumberBox());
    dressVerificationHeading(headingLabel(), pictureLabel());
    connect(findButton(), &QPushButton::clicked, this, &frmcxp::findPerson);
    pressOnEnter({idNumberBox()}, findButton());
    connect(cancelButton(), &QPushButton::clicked, this, &frmcxp::leave);
}

// Defined where the Ui type is complete, as unique_ptr needs that to delete it.
frmcxp::~frmcxp() = default;

QLabel* frmcxp::headingLabel() const {
    return ui_->Label3;
}
QLabel* frmcxp::pictureLabel() const {
    return ui_->Image1;
}
QLineEdit* frmcxp::idNumberBox() const {
    return ui_->Text1;
}
QPushButton* frmcxp::cancelButton() const {
    return ui_->Command1;
}
QPushButton* frmcxp::findButton() const {
    return ui_->Command2;
}

void frmcxp::findPerson() {
    if (idNumberBox()->text().isEmpty()) {
        refuseEntry(this, QStringLiteral("请输入要查询人员的身份证号"), kWarningTitle, {}, idNumberBox());
        return;
    }
    // Trimmed so that blanks typed or pasted around the number do not make it miss. Missing is the
    // one result answered here; for any other result this screen adds no message.
    if (openPersonRecord(this, idNumberBox()->text().trimmed()) == RecordLookup::Missing) {
        refuseEntry(this, QStringLiteral("无此身份证号，请重新输入"), QString(), {idNumberBox()}, idNumberBox());
    }
}

void frmcxp::leave() {
    leaveToIdle(this);
}

}  // namespace huji::query
