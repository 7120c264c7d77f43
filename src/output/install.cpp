#include "output/install.h"

#include "output/frmprint.h"
#include "output/listscreen.h"
#include "output/reportwindow.h"
#include "shell/screens.h"

namespace huji::output {

namespace {
template <typename Screen>
void openList() {
    showMaximisedScreen(new Screen());
}
}  // namespace

void install() {
    registerOpener(QStringLiteral("allh"), &openList<frmhlist>);
    registerOpener(QStringLiteral("allp"), &openList<frmplist>);
    registerOpener(QStringLiteral("qianchuh"), &openList<frmyqh>);
    registerOpener(QStringLiteral("qianchur"), &openList<frmyqr>);
    registerOpener(QStringLiteral("hbaobiao"), &DataReport1::open);
    registerOpener(QStringLiteral("pbaobiao"), &DataReport2::open);
    registerOpener(QStringLiteral("card"), [] { showScreen(new frmprint()); });
}

}  // namespace huji::output
