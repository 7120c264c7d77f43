/*
 * Registers two menu entries together with the functions that open their screens. The household
 * entry loads its form directly, while the person entry starts with frmxz1, which loads the person
 * form itself once its checks have passed.
 */
#include "registration/install.h"

#include "registration/frmhome.h"
#include "registration/frmpeople.h"
#include "registration/frmxz1.h"
#include "shell/menuentries.h"
#include "shell/screens.h"

namespace huji::registration {

namespace {
void openHouseholdForm() {
    // A person form may still be loaded though hidden, and would otherwise stay beside the new
    // household form.
    frmpeople::closeLoaded();
    frmhome::loadAfresh()->disableMoveOut();
}

void openVerification() {
    showMaximisedScreen(new frmxz1());
}
}  // namespace

void install() {
    registerEntry({.section = MenuSection::HouseholdsIn,
                   .name = QStringLiteral("ruhome"),
                   .caption = QStringLiteral("添加或迁入户口 [&H]"),
                   .statusText = QStringLiteral("添加或迁入户口"),
                   .opener = openHouseholdForm});
    registerEntry({.section = MenuSection::PersonsIn,
                   .name = QStringLiteral("rupeople"),
                   .caption = QStringLiteral("添加或迁入人口 [&A]"),
                   .statusText = QStringLiteral("添加或迁入人口"),
                   .opener = openVerification});
}

}  // namespace huji::registration
