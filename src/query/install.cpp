#include "query/install.h"

#include "query/frmchuhao.h"
#include "query/frmcxh.h"
#include "query/frmcxp.h"
#include "query/frmczhuzhi.h"
#include "shell/menuentries.h"
#include "shell/screens.h"

namespace huji::query {

namespace {
template <typename Screen>
void openScreen() {
    showScreen(new Screen());
}
}  // namespace

void install() {
    registerEntry({.section = MenuSection::HouseholdNumbers,
                   .name = QStringLiteral("chuhao"),
                   .caption = QStringLiteral("查询户号 [&N]"),
                   .statusText = QStringLiteral("查询户号"),
                   .opener = &openScreen<frmchuhao>});
    registerEntry({.section = MenuSection::Records,
                   .name = QStringLiteral("hxinxi"),
                   .caption = QStringLiteral("查询修改户信息 [&H]"),
                   .statusText = QStringLiteral("查询修改户信息"),
                   .opener = &openScreen<frmcxh>});
    registerEntry({.section = MenuSection::Records,
                   .name = QStringLiteral("rxinxi"),
                   .caption = QStringLiteral("查询修改人信息 [&P]"),
                   .statusText = QStringLiteral("查询修改人信息"),
                   .opener = &openScreen<frmcxp>});
    registerEntry({.section = MenuSection::Addresses,
                   .name = QStringLiteral("czhuzhi"),
                   .caption = QStringLiteral("查询住址 [&A]"),
                   .statusText = QStringLiteral("查询住址"),
                   .opener = &openScreen<frmczhuzhi>});
}

}  // namespace huji::query
