/*
 * Adds two entries to the cards section of the menu, one for making out certificates and one for
 * checking them.
 */
#include "certificates/install.h"

#include "certificates/frmheyan.h"
#include "certificates/frmzhengming.h"
#include "shell/menuentries.h"
#include "shell/screens.h"

namespace huji::certificates {

void install() {
    // No form is built here: the opener creates a new one each time it is called and hands it to
    // the screen function.
    registerEntry({.section = MenuSection::Cards,
                   .name = QStringLiteral("zhengming"),
                   .caption = QStringLiteral("开具证明 [&Z]"),
                   .statusText = QStringLiteral("开具证明"),
                   .opener = [] { showMaximisedScreen(new frmzhengming()); }});
    registerEntry({.section = MenuSection::Cards,
                   .name = QStringLiteral("heyan"),
                   .caption = QStringLiteral("核验证明 [&J]"),
                   .statusText = QStringLiteral("核验证明"),
                   .opener = [] { showScreen(new frmheyan()); }});
}

}  // namespace huji::certificates
