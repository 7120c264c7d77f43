#include "moveout/install.h"

#include "moveout/frmqch.h"
#include "moveout/frmqcr.h"
#include "moveout/frmzxh.h"
#include "moveout/frmzxr.h"
#include "shell/screens.h"

namespace huji::moveout {

namespace {
template <typename Screen>
void openScreen() {
    showScreen(new Screen());
}
}  // namespace

void install() {
    registerOpener(QStringLiteral("chupeople"), &openScreen<frmqcr>);
    registerOpener(QStringLiteral("peoplezx"), &openScreen<frmzxr>);
    registerOpener(QStringLiteral("chuhome"), &openScreen<frmqch>);
    registerOpener(QStringLiteral("homezx"), &openScreen<frmzxh>);
}

}  // namespace huji::moveout
