#include "query/install.h"

#include "query/frmchuhao.h"
#include "query/frmcxh.h"
#include "query/frmcxp.h"
#include "query/frmczhuzhi.h"
#include "shell/screens.h"

namespace huji::query {

namespace {
template <typename Screen>
ScreenOpener openerOf() {
    return [] { showScreen(new Screen()); };
}
}  // namespace

void install() {
    registerOpener(QStringLiteral("chuhao"), openerOf<frmchuhao>());
    registerOpener(QStringLiteral("czhuzhi"), openerOf<frmczhuzhi>());
    registerOpener(QStringLiteral("Command3"), openerOf<frmczhuzhi>());
    registerOpener(QStringLiteral("hxinxi"), openerOf<frmcxh>());
    registerOpener(QStringLiteral("rxinxi"), openerOf<frmcxp>());
}

}  // namespace huji::query
