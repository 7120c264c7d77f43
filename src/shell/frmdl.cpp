/*
 * Logs an operator in by name and password, and ends the program when the dialog is closed without
 * a login. logIn checks the boxes and lets accountAccepts look the account up and log the attempt;
 * on success it starts the session, the daily copy and the splash, then closes the dialog.
 * closeEvent reads loggedIn_ to tell the two ways out apart, so the flag must be set before close
 * is called.
 */
#include "shell/frmdl.h"

#include <QCloseEvent>

#include "shell/characterlimit.h"
#include "shell/dailycopy.h"
#include "shell/guard.h"
#include "shell/pictures.h"
#include "shell/screens.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "shell/startup.h"
#include "store/connection.h"
#include "store/users.h"
#include "ui_frmdl.h"

namespace huji {

frmdl::frmdl(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmdl>()) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    QFont welcome = ui_->Label1->font();
    welcome.setPointSizeF(14.25);
    ui_->Label1->setFont(welcome);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    // Closing also deletes the dialog, so a plain pointer kept elsewhere is invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->Picture1_0->setPixmap(pictures::userIcon());
    ui_->Picture1_1->setPixmap(pictures::keyIcon());
    connect(ui_->Commok, &QPushButton::clicked, this, &frmdl::logIn);
    connect(ui_->Commcancel, &QPushButton::clicked, this, &frmdl::cancel);
    centreOnScreen(this);
    ui_->Text1->setFocus();
}

frmdl::~frmdl() = default;

void frmdl::logIn() {
    if (ui_->Text1->text().isEmpty()) {
        ShowMessage(this, QStringLiteral("请输入用户名"), kWarningTitle);
        ui_->Text1->setFocus();
        return;
    }
    if (ui_->Text2->text().isEmpty()) {
        ShowMessage(this, QStringLiteral("请输入密码"), kWarningTitle);
        ui_->Text2->setFocus();
        return;
    }
    // Only the name is trimmed; spaces in the password count as typed.
    const QString name = ui_->Text1->text().trimmed();
    const QString password = ui_->Text2->text();
    if (!accountAccepts(name, password)) {
        return;
    }
    startSession(name);
    loggedIn_ = true;
    StartDailyCopy();
    // The splash appears before the dialog goes, so the program never lacks a window.
    showSplash();
    close();
}

bool frmdl::accountAccepts(const QString& name, const QString& password) {
    enum class Answer { Accepted, NoSuchUser, WrongPassword };
    Answer answer = Answer::Accepted;
    const bool done = runDatabaseWork(this, [&] {
        // The work only records the answer; messages and changes of focus wait until it has ended.
        store::Connection db = store::OpenDatabase();
        if (!store::users::nameExists(db, name)) {
            answer = Answer::NoSuchUser;
        } else if (!store::users::passwordMatches(db, name, password)) {
            answer = Answer::WrongPassword;
        }
    });
    // An attempt is logged only when the lookup ran, since a database failure gives no answer to
    // record. The row is written before the operator sees a refusal.
    if (done) {
        logAttempt(name, answer == Answer::Accepted     ? QString()
                         : answer == Answer::NoSuchUser ? QStringLiteral("系统中无此用户")
                                                        : QStringLiteral("密码不正确"));
    }
    if (!done) {
        return false;
    }
    if (answer == Answer::NoSuchUser) {
        ShowMessage(this, QStringLiteral("系统中无此用户"), kWarningTitle);
        // An unknown name empties the name box and keeps the password, while a wrong password
        // empties only the password box.
        ui_->Text1->clear();
        ui_->Text1->setFocus();
        return false;
    }
    if (answer == Answer::WrongPassword) {
        ShowMessage(this, QStringLiteral("您输入的密码不正确，请重新输入！"), kWarningTitle);
        ui_->Text2->clear();
        ui_->Text2->setFocus();
        return false;
    }
    return true;
}

// An empty refusal means a successful login and selects the kind of the row. The attempt is logged
// before startSession runs, so the actor is made from the typed name and passed explicitly.
void frmdl::logAttempt(const QString& name, const QString& refusal) {
    namespace kinds = store::oplog::kinds;
    // A register that cannot take the row (a read-only copy) may still be read; the operator is told.
    logOutsideWork(this, {refusal.isEmpty() ? kinds::kLogin : kinds::kFailedLogin, name, QString(), refusal},
                   actorNamed(name));
}

void frmdl::cancel() {
    close();
}

void frmdl::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Before a login no other window exists: leaving the dialog ends the program.
    if (!loggedIn_) {
        seams().quit();
    }
}

}  // namespace huji
