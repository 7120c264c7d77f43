/*
 * Connects four menu entries to the verification screens for moving out and cancelling. Each entry
 * carries a plain function that creates its screen when called, so registering builds no screen
 * and every opening starts with fresh, empty boxes.
 */
#include "moveout/install.h"

#include "moveout/frmqch.h"
#include "moveout/frmqcr.h"
#include "moveout/frmzxh.h"
#include "moveout/frmzxr.h"
#include "shell/menuentries.h"
#include "shell/screens.h"

namespace huji::moveout {

namespace {
// One instantiation per screen type gives each entry its own function without captured state,
// whose address can be stored as the opener.
template <typename Screen>
void openScreen() {
    showScreen(new Screen());
}
}  // namespace

void install() {
    registerEntry({.section = MenuSection::HouseholdsOut,
                   .name = QStringLiteral("chuhome"),
                   .caption = QStringLiteral("迁出户口 [&M]"),
                   .statusText = QStringLiteral("迁出户口"),
                   .opener = &openScreen<frmqch>});
    registerEntry({.section = MenuSection::PersonsOut,
                   .name = QStringLiteral("chupeople"),
                   .caption = QStringLiteral("迁出人口 [&V]"),
                   .statusText = QStringLiteral("迁出人口"),
                   .opener = &openScreen<frmqcr>});
    // Both cancellation entries share one section, whereas the move-out entries above have a
    // section each.
    registerEntry({.section = MenuSection::Cancellations,
                   .name = QStringLiteral("homezx"),
                   .caption = QStringLiteral("户口注销 [&O]"),
                   .statusText = QStringLiteral("户口注销"),
                   .opener = &openScreen<frmzxh>});
    registerEntry({.section = MenuSection::Cancellations,
                   .name = QStringLiteral("peoplezx"),
                   .caption = QStringLiteral("人口注销 [&D]"),
                   .statusText = QStringLiteral("人口注销"),
                   .opener = &openScreen<frmzxr>});
}

}  // namespace huji::moveout
