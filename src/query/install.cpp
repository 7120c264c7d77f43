/*
 * Connects the query screens to the menus and lets lists open records directly. Nothing is built
 * during registration: each menu entry holds a function that creates its screen when called, and
 * each record opener wraps one of the two open functions from screenwork. The lookup result then
 * decides between new status text, a message and silence.
 */
#include "query/install.h"

#include "query/frmchuhao.h"
#include "query/frmcxh.h"
#include "query/frmcxp.h"
#include "query/frmczhuzhi.h"
#include "query/screenwork.h"
#include "shell/guard.h"
#include "shell/mainmenus.h"
#include "shell/menuentries.h"
#include "shell/screens.h"

namespace huji::query {

namespace {
// Each instantiation is a plain function without arguments, so its address can serve as an entry's
// opener.
template <typename Screen>
void openScreen() {
    showScreen(new Screen());
}

// A list's row opens its record as the verification screen would, under that screen's status text; the
// row may have left the register since the list read it.
RecordOpener recordOpener(RecordLookup (*open)(QWidget*, const QString&), const QString& statusText) {
    // Both values are captured by copy because the opener runs long after recordOpener has
    // returned, when a reference to statusText could dangle.
    return [open, statusText](QWidget* from, const QString& key) {
        switch (open(from, key)) {
            case RecordLookup::Opened:
                mainMenus().SetStatusText(statusText);
                break;
            case RecordLookup::Missing:
                ShowMessage(from, QStringLiteral("此记录已不在户籍中"), kWarningTitle);
                break;
            // A failed lookup does not prove that the row is gone, so the message for Missing must
            // not be shown.
            case RecordLookup::Failed:
                break;
        }
    };
}
}  // namespace

void install() {
    // The two status texts repeat those of the hxinxi and rxinxi entries below and must be changed
    // together with them, or the same screen would appear under different texts.
    registerRecordOpener(RecordKind::Household, recordOpener(&openHouseholdRecord, QStringLiteral("查询修改户信息")));
    registerRecordOpener(RecordKind::Person, recordOpener(&openPersonRecord, QStringLiteral("查询修改人信息")));
    // The ampersand in a caption marks its shortcut letter; the four entries here use N, H, P and
    // A, so a new one should take another letter.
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
