/*
 * Registers the menu entries for printing cards, showing lists and opening reports. Nothing is
 * opened here: each entry carries an opener that runs when it is called. The card and list openers
 * create a new screen on every call, while the report openers are static functions of the report
 * windows. Only the report entries set a lock themselves; the others keep the default of the entry
 * type.
 */
#include "output/install.h"

#include "output/frmprint.h"
#include "output/listscreen.h"
#include "output/reportwindow.h"
#include "shell/menuentries.h"
#include "shell/screens.h"

namespace huji::output {

namespace {
// One instance per list class gives a plain function without arguments, whose address fits the
// opener field. Since a list reads its rows in its constructor, each opening shows the register
// afresh.
template <typename Screen>
void openList() {
    showMaximisedScreen(new Screen());
}
}  // namespace

void install() {
    // Designated initialisers must follow the order in which the fields are declared, so a
    // reordered or inserted field has to keep to it here and in the entries below.
    registerEntry({.section = MenuSection::Cards,
                   .name = QStringLiteral("card"),
                   .caption = QStringLiteral("打印户口卡 [&P]"),
                   .statusText = QStringLiteral("打印户口卡"),
                   .opener = [] { showScreen(new frmprint()); }});
    registerEntry({.section = MenuSection::Lists,
                   .name = QStringLiteral("allh"),
                   .caption = QStringLiteral("全部户口列表 [&U]"),
                   .statusText = QStringLiteral("户口列表"),
                   .opener = &openList<frmhlist>});
    registerEntry({.section = MenuSection::Lists,
                   .name = QStringLiteral("allp"),
                   .caption = QStringLiteral("全部人口列表 [&K]"),
                   .statusText = QStringLiteral("人口列表"),
                   .opener = &openList<frmplist>});
    registerEntry({.section = MenuSection::Lists,
                   .name = QStringLiteral("qianchuh"),
                   .caption = QStringLiteral("已迁出户列表 [&T]"),
                   .statusText = QStringLiteral("迁出户列表"),
                   .opener = &openList<frmyqh>});
    registerEntry({.section = MenuSection::Lists,
                   .name = QStringLiteral("qianchur"),
                   .caption = QStringLiteral("已迁出人列表 [&Y]"),
                   .statusText = QStringLiteral("迁出人列表"),
                   .opener = &openList<frmyqr>});
    // A report window stands beside the menus, which stay usable.
    registerEntry({.section = MenuSection::Reports,
                   .name = QStringLiteral("hbaobiao"),
                   .caption = QStringLiteral("户口报表 [&H]"),
                   .statusText = QStringLiteral("户口报表"),
                   .lock = Lock::None,
                   .opener = &DataReport1::open});
    registerEntry({.section = MenuSection::Reports,
                   .name = QStringLiteral("pbaobiao"),
                   .caption = QStringLiteral("人口报表 [&P]"),
                   .statusText = QStringLiteral("人口报表"),
                   .lock = Lock::None,
                   .opener = &DataReport2::open});
}

}  // namespace huji::output
