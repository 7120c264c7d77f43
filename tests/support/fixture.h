#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <deque>
#include <functional>

#include "shell/seams.h"
#include "store/connection.h"
#include "store/oplog.h"
#include "store/records.h"
#include "store/schema.h"

namespace huji {
class mainfrm;
}

namespace huji::test {

// The password "admin" has in every fresh register of the tests (and gets back when the user data is cleared).
inline const QString kAdminPassword = QStringLiteral("初始口令Ab1");

struct ShownMessage {
    QString text;
    QString title;
};

struct AskedQuestion {
    QString text;
    QString title;
    QString first;
    QString second;
};

struct FileDialogRequest {
    QString caption;
    QString initialPath;
    QString filter;
};

// A fresh register in a temporary program directory, with every seam replaced by a recorder:
// messages are recorded (and answered at once), dialogs answered from queues, the clock and the
// random draw fixed. One fixture per test function (create it in init(), delete it in cleanup()).
class RegisterFixture {
  public:
    RegisterFixture();
    ~RegisterFixture();
    RegisterFixture(const RegisterFixture&) = delete;
    RegisterFixture& operator=(const RegisterFixture&) = delete;

    QString programDirectory() const { return directory_.path(); }
    // True when the tests run on a PostgreSQL server (HUJI_TEST_BACKEND=postgresql) rather than the
    // SQLite file: each fixture then has a database of its own there, dropped afterwards.
    static bool onServer();
    // The fixture's own database on the server (empty on SQLite).
    const QString& database() const { return database_; }
    // The fixture's server with the database given (libpq's defaults for the rest).
    store::RegisterLocation serverLocation() const;
    // Makes every following open of the register fail, as a lost file or a database gone would.
    void loseRegister();
    // Takes the register away as before the first start: no file, or an empty database.
    void removeRegister();
    // Takes data/huji.ini away; a server's register keeps its settings there.
    void removeSettings();
    bool registerExists() const;

    // Logs the user in as the login dialog would after its checks, and shows the main window.
    mainfrm* login(const QString& userName = QStringLiteral("admin"));

    // Recorded messages, oldest first.
    const QList<ShownMessage>& messages() const { return messages_; }
    ShownMessage lastMessage() const { return messages_.isEmpty() ? ShownMessage{} : messages_.last(); }
    void clearMessages() { messages_.clear(); }

    // Two-answer questions, oldest first. Each takes the next queued answer (true: the first answer);
    // with none queued the first answer is taken, so that flows written before a question existed
    // go on as they did.
    const QList<AskedQuestion>& questions() const { return questions_; }
    void answerQuestion(bool first) {
        questionAnswers_.push_back([first] { return first; });
    }
    // An answer that runs when its question is asked, as the world may change while the question waits.
    void answerQuestion(std::function<bool()> answer) { questionAnswers_.push_back(std::move(answer)); }

    // The answers of the next open, save and printer dialogs ("" means cancelled; false means the
    // printer dialog was cancelled). Without a queued answer a dialog is cancelled.
    void answerOpenFile(const QString& path) { openAnswers_.push_back(path); }
    void answerSaveFile(const QString& path) { saveAnswers_.push_back(path); }
    void answerPrintDialog(bool accepted) { printAnswers_.push_back(accepted); }
    // Where the printer dialog's printer prints: a PDF file (set on the printer before it prints).
    void printToPdf(const QString& path) { printPdf_ = path; }
    void setPrinterState(PrinterState state) { printerState_ = state; }
    const QList<FileDialogRequest>& openRequests() const { return openRequests_; }
    const QList<FileDialogRequest>& saveRequests() const { return saveRequests_; }
    int printDialogs() const { return printDialogs_; }

    void setNow(const QDateTime& now) { now_ = now; }
    // The next draws of the random generator; when the queue is empty every draw is 0.5.
    void queueRandom(double value) { randoms_.push_back(value); }

    int beeps() const { return beeps_; }
    int quitRequests() const { return quits_; }

    // Seeding the register directly through the store.
    void seedHousehold(const store::HouseholdRecord& household, const QList<store::PersonRecord>& persons = {});
    void seedPerson(const store::PersonRecord& person);
    void seedMovedOutHousehold(const store::MovedOutHousehold& row);
    void seedMovedOutPerson(const store::MovedOutPerson& row);
    void seedUser(const QString& name, const QString& password);
    // Every row of a table, every column as text in the table's order.
    QList<QStringList> rows(store::RegisterTable table) const;
    // The register file's bytes (on a server, its rows), to show that something left it untouched.
    QByteArray registerBytes() const;
    // The same for a register file elsewhere, comparable with registerBytes() on either backend (a
    // server's backup is a register file with the same rows).
    QByteArray registerBytesOf(const QString& path) const;
    // Every row of the register, or of a register file elsewhere, whatever the bytes that hold them:
    // a snapshot copy holds the same rows in other bytes.
    QByteArray registerRows() const;
    static QByteArray registerRowsOf(const QString& path);

  private:
    QTemporaryDir directory_;
    std::function<void(const QString&)> journal_;
    QString database_;
    QList<ShownMessage> messages_;
    QList<AskedQuestion> questions_;
    std::deque<std::function<bool()>> questionAnswers_;
    std::deque<QString> openAnswers_;
    std::deque<QString> saveAnswers_;
    std::deque<bool> printAnswers_;
    QString printPdf_;
    PrinterState printerState_ = PrinterState::Ready;
    QList<FileDialogRequest> openRequests_;
    QList<FileDialogRequest> saveRequests_;
    int printDialogs_ = 0;
    QDateTime now_;
    std::deque<double> randoms_;
    int beeps_ = 0;
    int quits_ = 0;
};

// Who the operator log names for work a test does through the store directly.
store::oplog::Actor actor(const QString& user = QStringLiteral("admin"));

// A household (not moved in) with plain values; change what the case needs.
store::HouseholdRecord household(const QString& number, const QString& headName);
// A person of a household with plain values; relation "户主" makes a head.
store::PersonRecord person(const QString& idNumber, const QString& name, const QString& householdNumber,
                           const QString& relation = QStringLiteral("户主"));

}  // namespace huji::test
