/*
 * Adds the statistics screen to the Reports menu; only the address of its opener is handed over,
 * so no window is created here.
 */
#include "statistics/install.h"

#include "shell/menuentries.h"
#include "statistics/frmtongji.h"

namespace huji::statistics {

void install() {
    registerEntry({.section = MenuSection::Reports,
                   .name = QStringLiteral("tongjitu"),
                   .caption = QStringLiteral("人口统计 [&T]"),
                   .statusText = QStringLiteral("人口统计"),
                   .opener = &frmtongji::open});
}

}  // namespace huji::statistics
