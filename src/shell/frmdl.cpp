#include "shell/frmdl.h"

#include <QCloseEvent>
#include <QTimer>
#include <algorithm>

#include "shell/characterlimit.h"
#include "shell/dailycopy.h"
#include "shell/guard.h"
#include "shell/pictures.h"
#include "shell/screens.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "shell/startup.h"
#include "store/backend.h"
#include "store/connection.h"
#include "store/loganchors.h"
#include "store/oplog.h"
#include "store/passwords.h"
#include "store/theregister.h"
#include "store/users.h"
#include "ui_frmdl.h"

namespace huji {

namespace {

using store::users::LoginAnswer;

// Failures in a row that cost nothing: anyone mistypes. From the next one each failure makes the
// name wait, twice as long as the one before, up to the longest wait.
constexpr int kFreeFailures = 2;
constexpr int kLongestWaitSeconds = 30;
// Failures further back are forgotten, so that a name someone once guessed at is not held back for good.
constexpr int kRememberedSeconds = 15 * 60;
constexpr int kMillisecondsPerSecond = 1000;

constexpr int secondsToWaitAfter(int failures) {
    if (failures <= kFreeFailures) {
        return 0;
    }
    int wait = 1;
    for (int failure = kFreeFailures + 1; failure < failures && wait < kLongestWaitSeconds; ++failure) {
        wait *= 2;
    }
    return std::min(wait, kLongestWaitSeconds);
}

// The failures counted: any more make the wait no longer.
constexpr int failuresOfTheLongestWait() {
    int failures = kFreeFailures + 1;
    while (secondsToWaitAfter(failures) < kLongestWaitSeconds) {
        ++failures;
    }
    return failures;
}

// How the log keeps the name tried: as typed when it is an account's; otherwise only by its digest,
// since a name no account has is often a password typed into the wrong box.
QString loggedNameOf(const QString& name, bool exists) {
    return exists ? name : QStringLiteral("未知用户名（摘要 %1）").arg(store::typedNameDigest(name));
}

QString refusalOf(LoginAnswer answer, int waitSeconds) {
    const QString reason =
        answer == LoginAnswer::NoSuchUser ? QStringLiteral("系统中无此用户") : QStringLiteral("密码不正确");
    if (waitSeconds == 0) {
        return reason;
    }
    return QStringLiteral("%1；登录失败次数过多，须等待 %2 秒后再试").arg(reason).arg(waitSeconds);
}

// What the register says of one attempt. A name still waiting is not checked at all.
struct Attempt {
    QString loggedName;
    int failuresBefore = 0;
    QDateTime waitEnd;
    LoginAnswer answer = LoginAnswer::Accepted;

    bool mustWait() const { return waitEnd.isValid(); }
};

// The name's failures are read from the log, so that every workstation holds the same name back.
Attempt checkAttempt(const QString& name, const QString& password) {
    store::Connection db = store::OpenDatabase();
    Attempt attempt;
    attempt.loggedName = loggedNameOf(name, store::users::nameExists(db, name));
    const QDateTime now = seams().now();
    const store::oplog::FailedLogins failed = store::oplog::failedLoginsSince(
        db, attempt.loggedName, now.addSecs(-kRememberedSeconds), failuresOfTheLongestWait());
    attempt.failuresBefore = failed.count;
    const QDateTime waitEnd = failed.newest.addSecs(secondsToWaitAfter(failed.count));
    if (failed.count > 0 && now < waitEnd) {
        attempt.waitEnd = waitEnd;
        return attempt;
    }
    attempt.answer = store::users::checkLogin(db, name, password);
    return attempt;
}

}  // namespace

frmdl::frmdl(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::frmdl>()), waitTimer_(new QTimer(this)) {
    ui_->setupUi(this);
    limitCharactersOfBoxes(this);
    QFont welcome = welcomeLabel()->font();
    welcome.setPointSizeF(14.25);
    welcomeLabel()->setFont(welcome);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    setAttribute(Qt::WA_DeleteOnClose);
    userPicture()->setPixmap(pictures::userIcon());
    keyPicture()->setPixmap(pictures::keyIcon());
    connect(ui_->Commok, &QPushButton::clicked, this, &frmdl::logIn);
    connect(ui_->Commcancel, &QPushButton::clicked, this, &frmdl::cancel);
    waitTimer_->setObjectName(QStringLiteral("waitTimer"));
    waitTimer_->setInterval(kMillisecondsPerSecond);
    connect(waitTimer_, &QTimer::timeout, this, &frmdl::showWhatIsLeftOfTheWait);
    centreOnScreen(this);
    nameBox()->setFocus();
}

frmdl::~frmdl() = default;

QLabel* frmdl::welcomeLabel() const {
    return ui_->Label1;
}
QLabel* frmdl::userPicture() const {
    return ui_->Picture1_0;
}
QLabel* frmdl::keyPicture() const {
    return ui_->Picture1_1;
}
QLineEdit* frmdl::nameBox() const {
    return ui_->Text1;
}
QLineEdit* frmdl::passwordBox() const {
    return ui_->Text2;
}

void frmdl::logIn() {
    if (nameBox()->text().isEmpty()) {
        ShowMessage(this, QStringLiteral("请输入用户名"), kWarningTitle);
        nameBox()->setFocus();
        return;
    }
    if (passwordBox()->text().isEmpty()) {
        ShowMessage(this, QStringLiteral("请输入密码"), kWarningTitle);
        passwordBox()->setFocus();
        return;
    }
    const QString name = nameBox()->text().trimmed();
    const QString password = passwordBox()->text();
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
    Attempt attempt;
    if (!runDatabaseWork(this, [&] { attempt = checkAttempt(name, password); })) {
        return false;
    }
    if (attempt.mustWait()) {
        // Nothing was checked, so nothing is logged: waiting attempts cost no more than a look-up.
        waitUntil(attempt.waitEnd);
        return false;
    }
    const int wait = attempt.answer == LoginAnswer::Accepted ? 0 : secondsToWaitAfter(attempt.failuresBefore + 1);
    logAttempt(attempt.loggedName,
               attempt.answer == LoginAnswer::Accepted ? QString() : refusalOf(attempt.answer, wait));
    if (attempt.answer == LoginAnswer::NoSuchUser) {
        ShowMessage(this, QStringLiteral("系统中无此用户"), kWarningTitle);
        nameBox()->clear();
        nameBox()->setFocus();
    } else if (attempt.answer == LoginAnswer::WrongPassword) {
        ShowMessage(this, QStringLiteral("您输入的密码不正确，请重新输入！"), kWarningTitle);
        passwordBox()->clear();
        passwordBox()->setFocus();
    }
    if (wait > 0) {
        waitUntil(seams().now().addSecs(wait));
    }
    return attempt.answer == LoginAnswer::Accepted;
}

void frmdl::logAttempt(const QString& loggedName, const QString& refusal) {
    namespace kinds = store::oplog::kinds;
    // A register that cannot take the row (a read-only copy) may still be read; the operator is told.
    logOutsideWork(this, {refusal.isEmpty() ? kinds::kLogin : kinds::kFailedLogin, loggedName, QString(), refusal},
                   actorNamed(loggedName));
    // Each login anchors the log's head, so that what is removed between two copies is found too.
    if (refusal.isEmpty()) {
        store::loganchors::anchorRegister(store::registerBackend(), store::registerLocation(), kinds::kLogin);
    }
}

void frmdl::waitUntil(const QDateTime& end) {
    waitEnd_ = end;
    waitTimer_->start();
    showWhatIsLeftOfTheWait();
}

void frmdl::showWhatIsLeftOfTheWait() {
    // A part of a second left is told as a whole one, so that the wait never reads as over before it is.
    const qint64 left = (seams().now().msecsTo(waitEnd_) + kMillisecondsPerSecond - 1) / kMillisecondsPerSecond;
    const bool waiting = left > 0;
    ui_->Commok->setEnabled(!waiting);
    ui_->LabelWait->setText(waiting ? QStringLiteral("登录失败次数过多，请等待 %1 秒后再试").arg(left) : QString());
    if (!waiting) {
        waitTimer_->stop();
    }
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
