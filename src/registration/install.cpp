#include "registration/install.h"

#include "registration/frmhome.h"
#include "registration/frmpeople.h"
#include "registration/frmxz1.h"
#include "shell/screens.h"

namespace huji::registration {

namespace {
void openHouseholdForm() {
    frmpeople::closeLoaded();
    frmhome::loadAfresh()->disableMoveOut();
}

void openVerification() {
    showMaximisedScreen(new frmxz1());
}
}  // namespace

void install() {
    registerOpener(QStringLiteral("ruhome"), openHouseholdForm);
    registerOpener(QStringLiteral("Command1"), openHouseholdForm);
    registerOpener(QStringLiteral("rupeople"), openVerification);
    registerOpener(QStringLiteral("Command2"), openVerification);
}

}  // namespace huji::registration
