/*
 * Settles admin's first password, opens a session for a user and moves from the splash to the main
 * window. A password given in the environment is lifted into a function-local store, handed out
 * once and checked; the dialog is reached only when there is none and the data folder lies beside
 * the program. The main window must exist before the splash reports done, because showMainWindow
 * creates none itself.
 */
#include "shell/startup.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "shell/characterlimit.h"
#include "shell/frmver.h"
#include "shell/guard.h"
#include "shell/mainfrm.h"
#include "shell/screens.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "store/paths.h"

namespace huji {

namespace {

// Shared by the dialog's boxes and usableInitialPassword, so both ways of giving the password have
// one limit. The operator's texts spell out 20 and must change with it.
constexpr int kLongestPassword = 20;
const char* const kInitialPasswordVariable = "HUJI_INITIAL_ADMIN_PASSWORD";

// Returns a reference, so callers overwrite or empty the one stored text in place.
QString& keptInitialPassword() {
    static QString kept;
    return kept;
}

// Asked at the first start of a program run from a folder of its own: the password "admin" gets back
// whenever the user data is cleared.
class FirstRunDialog : public QDialog {
  public:
    FirstRunDialog() {
        setObjectName(QStringLiteral("frmfirstrun"));
        setWindowTitle(QStringLiteral("户籍管理系统——首次运行"));
        auto* explanation = new QLabel(QStringLiteral("这是第一次运行本系统，将建立新的户籍数据库。\n"
                                                      "请设置用户 admin 的初始密码（1至20个字符）。\n"
                                                      "清空用户数据后，admin 的密码将恢复为此密码。"),
                                       this);
        first_ = passwordBox(QStringLiteral("Text1"));
        second_ = passwordBox(QStringLiteral("Text2"));
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("初始密码："), first_);
        form->addRow(QStringLiteral("再次输入："), second_);
        auto* ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setObjectName(QStringLiteral("Commok"));
        auto* cancel = new QPushButton(QStringLiteral("取消"), this);
        cancel->setObjectName(QStringLiteral("Commcancel"));
        // Enter presses no button by itself, as on the program's other windows.
        for (QPushButton* button : {ok, cancel}) {
            // Buttons inside a QDialog start out auto-default, which would let Enter click one of
            // them.
            button->setAutoDefault(false);
            button->setDefault(false);
        }
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(explanation);
        layout->addLayout(form);
        layout->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, &FirstRunDialog::check);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }

    QString password() const { return first_->text(); }

  private:
    QLineEdit* passwordBox(const QString& name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        box->setEchoMode(QLineEdit::Password);
        limitCharacters(box, kLongestPassword);
        return box;
    }

    // Emptiness is tested first, since two empty boxes would otherwise pass as equal. Each refusal
    // returns without accept(), so the dialog stays open; after a mismatch the first entry is kept
    // and only the repetition is cleared.
    void check() {
        if (first_->text().isEmpty()) {
            ShowMessage(this, QStringLiteral("请输入初始密码"), kWarningTitle);
            first_->setFocus();
            return;
        }
        if (first_->text() != second_->text()) {
            ShowMessage(this, QStringLiteral("两次输入的密码不一致，请重新输入"), kWarningTitle);
            second_->clear();
            second_->setFocus();
            return;
        }
        accept();
    }

    QLineEdit* first_;
    QLineEdit* second_;
};

}  // namespace

// CurrentUser is stored first, so that isAdministrator already answers for the new user while the
// window is built and its menus are enabled. An existing main window is reused.
mainfrm* startSession(const QString& userName) {
    session().CurrentUser = userName;
    mainfrm* window = theMainWindow();
    if (window == nullptr) {
        window = new mainfrm();
    }
    window->ReenableMainMenus();
    return window;
}

void showSplash() {
    auto* splash = new frmver();
    // The main window appears before the splash goes, so the program never lacks a window.
    QObject::connect(splash, &frmver::done, splash, &showMainWindow);
    // show() does not block: this function returns with the splash still up, and the main window
    // follows later through done.
    splash->show();
}

// Does nothing for a window already visible, so a repeated call does not move it back to the
// centre.
void showMainWindow() {
    mainfrm* window = theMainWindow();
    if (window == nullptr || window->isVisible()) {
        return;
    }
    window->show();
    // Centred after show(), because frameGeometry() cannot include the window system's frame
    // before the window is shown.
    centreOnScreen(window);
}

void keepInitialAdminPasswordOutOfTheEnvironment() {
    if (!qEnvironmentVariableIsSet(kInitialPasswordVariable)) {
        return;
    }
    const QString given = qEnvironmentVariable(kInitialPasswordVariable);
    qunsetenv(kInitialPasswordVariable);
    // A variable set to nothing is still removed, but does not wipe a password kept earlier.
    if (!given.isEmpty()) {
        keptInitialPassword() = given;
    }
}

QString takeInitialAdminPassword() {
    keepInitialAdminPasswordOutOfTheEnvironment();
    // The exchange leaves an empty text behind, so a second call returns empty unless the variable
    // was set again in between.
    return std::exchange(keptInitialPassword(), QString());
}

bool usableInitialPassword(const QString& password) {
    return !password.isEmpty() && characterCount(password) <= kLongestPassword;
}

std::optional<QString> chooseInitialAdminPassword() {
    // This uses up the kept password even if it is refused below; a later call then goes on to the
    // folder check.
    const QString fromEnvironment = takeInitialAdminPassword();
    if (!fromEnvironment.isEmpty()) {
        if (!usableInitialPassword(fromEnvironment)) {
            ShowMessage(nullptr, QStringLiteral("环境变量 HUJI_INITIAL_ADMIN_PASSWORD 中的初始密码须为1至20个字符"),
                        kWarningTitle);
            return std::nullopt;
        }
        return fromEnvironment;
    }
    // The shared register is the workstation's: whoever happens to start first must not choose the
    // password that admin gets back whenever the user data is cleared.
    if (!store::dataFolder().besideProgram) {
        ShowMessage(nullptr,
                    QStringLiteral("户籍数据库尚未建立。请系统管理员以 root 身份运行：\n"
                                   "sudo HUJI_INITIAL_ADMIN_PASSWORD='初始密码' huji --initialize\n"
                                   "（或见 README）"),
                    kWarningTitle);
        return std::nullopt;
    }
    FirstRunDialog dialog;
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Needs no usableInitialPassword: check() has refused an empty text, and the boxes were given
    // the same limit.
    return dialog.password();
}

}  // namespace huji
