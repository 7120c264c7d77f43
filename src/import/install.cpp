/*
 * Adds the import entry to the menu's backup section; its opener creates a new frmdaoru and shows
 * it maximised each time it runs.
 */
#include "import/install.h"

#include "import/frmdaoru.h"
#include "shell/menuentries.h"
#include "shell/screens.h"

namespace huji::import {

void install() {
    registerEntry({.section = MenuSection::Backup,
                   .name = QStringLiteral("daoru"),
                   .caption = QStringLiteral("导入数据 [&I]"),
                   .statusText = QStringLiteral("导入数据"),
                   .opener = [] { showMaximisedScreen(new frmdaoru()); }});
}

}  // namespace huji::import
