/*
 * Makes out certificates through the clerk's screen, reads the resulting paper back and checks it
 * on a second screen and on the command line. Before each test a fresh register is seeded with
 * people and households that are registered, moved out or cancelled, the clock is set and the
 * office's name is written to the settings. The expected texts are built from that seed, so
 * changing one means changing the other. Answers to dialogs are given before the click that raises
 * them, and openMaking has to come before preview, which works on the shared pointer making.
 */
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

#include "app/commandline.h"
#include "app/launch.h"
#include "output/pdfpages.h"
#include "store/connection.h"
#include "store/households.h"
#include "store/operations.h"
#include "store/oplog.h"
#include "store/paths.h"
#include "store/schema.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/shots.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

namespace {

const QString kOffice = QStringLiteral("北京市东城区和平里派出所");
const QString kClerk = QStringLiteral("办事员甲");
// 𠀀 (U+20000) and 𠀋 (U+2000B) lie beyond the basic plane: their glyphs alone give no text back.
const QString kHeadName = QStringLiteral("张𠀀");
const QString kAddress = QStringLiteral("人民路𠀋街1号");
const QString kHeadId = QStringLiteral("110101198001010011");
const QString kChildId = QStringLiteral("110101201001010022");
const QString kMovedOutId = QStringLiteral("110101198502020033");
const QString kCancelledId = QStringLiteral("110101199003030044");

// These strings serve twice: as the entries to choose in kindBox and, in the wording tests, as the
// keys under [证明模板] in huji.ini. The paper's title leaves out the part in brackets.
const QString kPersonCertificate = QStringLiteral("户籍证明（个人）");
const QString kHouseholdCertificate = QStringLiteral("户籍证明（家庭）");
const QString kPersonMoveOut = QStringLiteral("迁出证明（个人）");
const QString kHouseholdMoveOut = QStringLiteral("迁出证明（家庭）");

// The wording used when huji.ini has none for this kind, filled in with the head's data as
// seedRegister leaves them.
const QString kHeadText = QStringLiteral(
    "兹证明张𠀀（性别：男，民族：汉族，1980年01月01日出生，身份证号：110101198001010011）系我处登记的常住户籍人口，"
    "户号A-1，与户主关系为户主，住址为人民路𠀋街1号。特此证明。");
// In the order of the paper. The address must stay last, because
// aRegisterChangedAfterThePreviewIsPreviewedAgain replaces it through fields.last().
const QStringList kHeadFields = {
    "姓名：张𠀀", "性别：男",         "民族：汉族",         "出生日期：1980年01月01日", "身份证号：110101198001010011",
    "户号：A-1",  "与户主关系：户主", "住址：人民路𠀋街1号"};

// Number and check code of one certificate. Two empty strings mean that none was made out, which
// callers can tell from an empty serial.
struct Serial {
    QString serial;
    QString code;
};

// A-1 stays registered (its head, a child, a member who moved out alone, one cancelled); B-2 moved
// out as a whole; C-3 was cancelled.
void seedRegister(RegisterFixture& fixture) {
    store::HouseholdRecord stays = household(QStringLiteral("A-1"), kHeadName);
    stays.address = kAddress;
    store::PersonRecord head = person(kHeadId, kHeadName, stays.number);
    // Agrees with the digits of kHeadId: after the area code 110101 comes 19800101, the birth
    // date, and the paper prints it as 1980年01月01日.
    head.birthDate = QStringLiteral("19800101");
    fixture.seedHousehold(stays, {head, person(kChildId, QStringLiteral("李四"), stays.number, QStringLiteral("子女")),
                                  person(kMovedOutId, QStringLiteral("王五"), stays.number, QStringLiteral("子女")),
                                  person(kCancelledId, QStringLiteral("钱七"), stays.number, QStringLiteral("子女"))});
    fixture.seedHousehold(
        household(QStringLiteral("B-2"), QStringLiteral("赵六")),
        {person(QStringLiteral("110101197004040055"), QStringLiteral("赵六"), QStringLiteral("B-2"))});
    fixture.seedHousehold(
        household(QStringLiteral("C-3"), QStringLiteral("孙八")),
        {person(QStringLiteral("110101196005050066"), QStringLiteral("孙八"), QStringLiteral("C-3"))});
    // The changes go through the store's own operations, after everyone was seeded as registered,
    // so the register holds what a real move or cancellation leaves. A-1 ends with two of its four
    // people, the number its certificate must give.
    store::Connection db = store::OpenDatabase();
    // The braces hold date, destination, name, identity number and household number in that order;
    // all are texts, so a swap would compile.
    store::operations::movePersonOut(
        db, actor(),
        {QStringLiteral("2026-12-20"), QStringLiteral("上海"), QStringLiteral("王五"), kMovedOutId, "A-1"});
    store::operations::cancelPerson(db, actor(), kCancelledId);
    store::operations::moveHouseholdOut(
        db, actor(),
        {QStringLiteral("2026-12-21"), QStringLiteral("广州"), QStringLiteral("B-2"), QStringLiteral("赵六")});
    store::operations::cancelHousehold(db, actor(), QStringLiteral("C-3"));
}

// What an office writes into huji.ini by hand.
void appendToSettings(const QString& lines) {
    // When QVERIFY fails it returns only from this helper; the calling test goes on, though marked
    // as failed. The text must open with its section header, or its keys would belong to the last
    // section already in the file.
    QFile settings(store::settingsPath());
    QVERIFY(settings.open(QIODevice::Append));
    settings.write(QStringLiteral("\n%1\n").arg(lines).toUtf8());
}

// Gives the program's trimmed output, or a sentence with its error text when it could not start,
// ran over 60 seconds or ended with a code other than 0. Callers compare the result with what they
// expect, so the sentence turns up in the failure message. exitCode is asked only after the
// process has finished.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return QStringLiteral("%1 failed: %2").arg(program, QString::fromUtf8(process.readAllStandardError()));
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// What a phone's camera reads off the printed page: the page as a picture, its QR code decoded.
QString scannedQrCode(const QString& pdf) {
    // pdftoppm adds .png to the name itself: certificate.pdf gives certificate.pdf.page.png, and
    // -singlefile keeps a page number out of it.
    const QString picture = pdf + QStringLiteral(".page");
    const QString rendered =
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, picture});
    // With a file name given pdftoppm prints nothing on success, so text here is run's failure
    // sentence; it is passed on in place of a code.
    if (!rendered.isEmpty()) {
        return rendered;
    }
    // --raw leaves out the symbol type that zbarimg puts before the data and -q the statistics, so
    // only the code's text remains.
    return run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), picture + ".png"});
}

struct CommandAnswer {
    int exitCode = -1;
    QStringList out;
    QString err;
};

CommandAnswer checkOnTheCommandLine(const QString& serial, const QString& code) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    app::Terminal terminal{outStream, errStream};
    CommandAnswer answer;
    answer.exitCode =
        app::answerCommandLine(QStringList{QStringLiteral("--check-certificate"), serial, code}, terminal).value_or(-1);
    // SkipEmptyParts drops the empty piece after the last newline, which makes the last item of
    // out the verdict.
    answer.out = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    answer.err = err;
    return answer;
}

// The operator log's rows of one kind, each column by name.
QList<QMap<QString, QString>> logRows(const RegisterFixture& fixture, const QString& kind) {
    const QStringList columns = store::tableColumns(store::RegisterTable::OperatorLog);
    QList<QMap<QString, QString>> found;
    for (const QStringList& row : fixture.rows(store::RegisterTable::OperatorLog)) {
        QMap<QString, QString> named;
        for (qsizetype n = 0; n < columns.size(); ++n) {
            named.insert(columns[n], row.value(n));
        }
        if (named.value(QStringLiteral("操作")) == kind) {
            found << named;
        }
    }
    return found;
}

// What happens to the register, the certificate or the typed code between making out and checking.
enum class Since { Nothing, AddressCorrected, MovedOut, Withdrawn, WrongCode };

}  // namespace

// Makes the enum usable as a test data column. The macro has to stand at global scope, after the
// unnamed namespace has closed.
Q_DECLARE_METATYPE(Since)

// Certificates as the clerk makes them out and checks them: what each kind may certify, the paper read back
// from its PDF and its QR code, the wording from huji.ini, the check screen and the command line.
class CertificatesTest : public QObject {
    Q_OBJECT

  private:
    // This and files are made anew by init and dropped by cleanup, so serial numbers start again
    // at 1 and no paper of an earlier test is found.
    std::unique_ptr<RegisterFixture> fixture;
    std::unique_ptr<QTemporaryDir> files;
    // The screen last opened by openMaking, not owned here. Take it as gone once its closeButton
    // was clicked, until openMaking sets it again.
    QWidget* making = nullptr;

    bool openMaking() {
        if (!triggerAction(QStringLiteral("zhengming"))) {
            return false;
        }
        making = screen(QStringLiteral("frmzhengming"));
        return making != nullptr;
    }

    // True means that the controls took the input, not that there is a preview: a refused subject
    // also gives true, and the tests tell the difference by the message and the buttons.
    bool preview(const QString& kind, const QString& subject) {
        return choose(making, QStringLiteral("kindBox"), kind) &&
               type(making, QStringLiteral("subjectEdit"), subject) && click(making, QStringLiteral("previewButton"));
    }

    // The serial and code the screen shows once the certificate was made out.
    Serial shownSerial() const {
        // The first line of the label is skipped; the next two hold the serial and the code, each
        // after a full-width colon. A line ending in ：2027-000001 gives 2027-000001, and a missing
        // line gives an empty text.
        const QStringList lines = text(making, QStringLiteral("serialLabel")).split(QLatin1Char('\n'));
        return {lines.value(1).section(QStringLiteral("："), 1), lines.value(2).section(QStringLiteral("："), 1)};
    }

    // Makes out a certificate as the clerk does, saving it as a PDF file at `path`.
    Serial makeOutToFile(const QString& kind, const QString& subject, const QString& path) {
        if (!openMaking() || !preview(kind, subject)) {
            return {};
        }
        fixture->answerSaveFile(path);
        if (!click(making, QStringLiteral("pdfButton"))) {
            return {};
        }
        // Read before the screen closes, since the label goes with it. settle then lets the
        // closing run its course before the caller opens another screen.
        const Serial made = shownSerial();
        click(making, QStringLiteral("closeButton"));
        settle();
        return made;
    }

    QString pdfPath(const QString& name) const { return files->filePath(name + QStringLiteral(".pdf")); }

    // The paper read back line by line: a text broken across lines reads as one when its lines are joined.
    void checkPaper(const QString& path, const Serial& made, const QString& title, const QString& text,
                    const QStringList& fields) {
        const QStringList lines = pdfTextLines(path);
        const qsizetype fieldsAt = lines.indexOf(QStringLiteral("登记信息："));
        const qsizetype signaturesAt = lines.indexOf(QStringLiteral("承办人： 盖章："));
        QVERIFY2(fieldsAt > 3 && signaturesAt > fieldsAt, qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(lines.mid(0, 3),
                 QStringList({kOffice, title, QStringLiteral("编号：%1 校验码：%2").arg(made.serial, made.code)}));
        QCOMPARE(lines.mid(3, fieldsAt - 3).join(QString()), text);
        QCOMPARE(lines.mid(fieldsAt + 1, signaturesAt - fieldsAt - 1).join(QString()), fields.join(QString()));
        QCOMPARE(lines.mid(signaturesAt),
                 QStringList({QStringLiteral("承办人： 盖章："), QStringLiteral("开具日期：2027年1月1日"),
                              QStringLiteral("凭编号和校验码可在本处核验此证明")}));
        QCOMPARE(scannedQrCode(path), QStringLiteral("HUJI-CERT:%1:%2").arg(made.serial, made.code));
    }

    // Opens the check screen, types both values and asks for the verdict. A null pointer means
    // that a step failed; otherwise the screen is left open, so the caller can read it or withdraw
    // the certificate.
    QWidget* checkScreen(const Serial& made) {
        if (!triggerAction(QStringLiteral("heyan"))) {
            return nullptr;
        }
        QWidget* checking = screen(QStringLiteral("frmheyan"));
        const bool asked = type(checking, QStringLiteral("serialEdit"), made.serial) &&
                           type(checking, QStringLiteral("codeEdit"), made.code) &&
                           click(checking, QStringLiteral("checkButton"));
        return asked ? checking : nullptr;
    }

    static QStringList details(QWidget* checking) {
        return control<QPlainTextEdit>(checking, QStringLiteral("detailsText"))->toPlainText().split(QLatin1Char('\n'));
    }

  private Q_SLOTS:
    // Every subsystem's entries, as the program has them: the certificates' sit among the others'.
    void initTestCase() { installScreens(); }
    void init() {
        // The clock is set before anything is made out, as the serial's year, the date on the
        // paper and the recorded times follow it. login names the clerk, so the account has to be
        // seeded first.
        fixture = std::make_unique<RegisterFixture>();
        files = std::make_unique<QTemporaryDir>();
        fixture->setNow(QDateTime(QDate(2027, 1, 1), QTime(9, 30, 0)));
        seedRegister(*fixture);
        fixture->seedUser(kClerk, QStringLiteral("口令Ab1"));
        appendToSettings(QStringLiteral("[Office]\nname=%1").arg(kOffice));
        fixture->login(kClerk);
    }
    void cleanup() {
        making = nullptr;
        fixture.reset();
        files.reset();
    }

    void entriesFollowTheCardEntry() {
        const QStringList items = menuItems(QStringLiteral("guanli"));
        const qsizetype card = items.indexOf(QStringLiteral("card 打印户口卡 [&P]"));
        QVERIFY(card >= 0);
        QCOMPARE(items.mid(card, 3),
                 QStringList({"card 打印户口卡 [&P]", "zhengming 开具证明 [&Z]", "heyan 核验证明 [&J]"}));
        QVERIFY(actionEnabled(QStringLiteral("zhengming")));
        QVERIFY(actionEnabled(QStringLiteral("heyan")));
    }

    // Four kinds against three states, twelve rows. An empty refusal means the certificate is made
    // out and the last three columns tell what is on the paper; in a refused row they stay empty.
    // Moving out decides which of the two certificates a subject can have, while a cancelled one
    // counts as not found and gets neither.
    void eachKindCertifiesOnlyWhatItMay_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        const QStringList none;
        QTest::newRow("person, registered")
            << kPersonCertificate << kHeadId << QString() << "户籍证明" << kHeadText << kHeadFields;
        QTest::newRow("person, moved out") << kPersonCertificate << kMovedOutId << "该人已迁出，不能开具户籍证明"
                                           << ""
                                           << "" << none;
        QTest::newRow("person, cancelled") << kPersonCertificate << kCancelledId << "系统中无此人"
                                           << ""
                                           << "" << none;
        // Two people are counted although four were seeded: 王五 has moved out and 钱七 was cancelled,
        // so neither is in the number or the list.
        QTest::newRow("household, registered")
            << kHouseholdCertificate << "A-1" << QString() << "户籍证明"
            << "兹证明户号为A-1的非农业户口家庭户系我处登记的常住户籍，户主张𠀀，住址为人民路𠀋街1号，户内现有登记"
               "人口2人：张𠀀（户主，110101198001010011）；李四（子女，110101201001010022）。特此证明。"
            << QStringList{
                   "户号：A-1",      "户别：非农业户口",
                   "户主姓名：张𠀀", "住址：人民路𠀋街1号",
                   "人数：2",        "成员：张𠀀（户主，110101198001010011）；李四（子女，110101201001010022）"};
        QTest::newRow("household, moved out") << kHouseholdCertificate << "B-2"
                                              << "该户已迁出，不能开具户籍证明"
                                              << ""
                                              << "" << none;
        QTest::newRow("household, cancelled") << kHouseholdCertificate << "C-3"
                                              << "系统中无此户"
                                              << ""
                                              << "" << none;
        QTest::newRow("person's move-out, moved out")
            << kPersonMoveOut << kMovedOutId << QString() << "迁出证明"
            << "兹证明王五（身份证号：110101198502020033）原系我处户号A-1的户籍人口，已于2026-12-20将户口迁往上海。"
               "特此证明。"
            << QStringList{"姓名：王五", "身份证号：110101198502020033", "户号：A-1", "迁出日期：2026-12-20",
                           "迁往何地：上海"};
        QTest::newRow("person's move-out, registered") << kPersonMoveOut << kHeadId << "该人未迁出，不能开具迁出证明"
                                                       << ""
                                                       << "" << none;
        QTest::newRow("person's move-out, cancelled") << kPersonMoveOut << kCancelledId << "系统中无此人"
                                                      << ""
                                                      << "" << none;
        QTest::newRow("household's move-out, moved out")
            << kHouseholdMoveOut << "B-2" << QString() << "迁出证明"
            << "兹证明户号为B-2的家庭户（户主赵六）原住北京市东城区和平里一号，系我处登记的户籍，已于2026-12-21整户迁往"
               "广州。特此证明。"
            << QStringList{"户号：B-2", "户主姓名：赵六", "住址：北京市东城区和平里一号", "迁出日期：2026-12-21",
                           "迁往何地：广州"};
        QTest::newRow("household's move-out, registered") << kHouseholdMoveOut << "A-1"
                                                          << "该户未迁出，不能开具迁出证明"
                                                          << ""
                                                          << "" << none;
        QTest::newRow("household's move-out, cancelled") << kHouseholdMoveOut << "C-3"
                                                         << "系统中无此户"
                                                         << ""
                                                         << "" << none;
    }

    void eachKindCertifiesOnlyWhatItMay() {
        QFETCH(QString, kind);
        QFETCH(QString, subject);
        QFETCH(QString, refusal);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        QVERIFY(openMaking());
        QVERIFY(preview(kind, subject));
        if (!refusal.isEmpty()) {
            QCOMPARE(fixture->lastMessage().text, refusal);
            QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
            QVERIFY(!control<QWidget>(making, QStringLiteral("printButton"))->isEnabled());
            QVERIFY(!control<QWidget>(making, QStringLiteral("pdfButton"))->isEnabled());
            QCOMPARE(focusedControl(making), QStringLiteral("subjectEdit"));
            QVERIFY(fixture->rows(store::RegisterTable::Certificates).isEmpty());
            return;
        }
        QVERIFY(fixture->messages().isEmpty());
        const QString path = pdfPath(QStringLiteral("certificate"));
        fixture->answerSaveFile(path);
        QVERIFY(click(making, QStringLiteral("pdfButton")));
        QVERIFY(fixture->messages().isEmpty());
        const Serial made = shownSerial();
        // The year of the fixture's clock and the first number of a fresh register.
        QCOMPARE(made.serial, QStringLiteral("2027-000001"));
        checkPaper(path, made, title, text, fields);
        // One certificate leaves one entry in the operator log, with the serial as its object, the
        // person or household as the related one and the clerk as user. The size is checked before
        // logged[0] is read.
        const QList<QMap<QString, QString>> logged = logRows(*fixture, store::oplog::kinds::kIssueCertificate);
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged[0].value(QStringLiteral("对象")), made.serial);
        QCOMPARE(logged[0].value(QStringLiteral("相关对象")), subject);
        QCOMPARE(logged[0].value(QStringLiteral("用户")), kClerk);
    }

    void printedThroughThePrinterDialog() {
        QVERIFY(openMaking());
        QVERIFY(preview(kPersonCertificate, kHeadId));
        // A printer dialog given up prints nothing, so makes out nothing.
        fixture->answerPrintDialog(false);
        QVERIFY(click(making, QStringLiteral("printButton")));
        QVERIFY(fixture->rows(store::RegisterTable::Certificates).isEmpty());
        const QString first = pdfPath(QStringLiteral("first"));
        // Sends the printer's output to a file, so the paper can be read back the same way as a
        // saved one. Both this and the dialog's answer come before the click.
        fixture->printToPdf(first);
        fixture->answerPrintDialog(true);
        QVERIFY(click(making, QStringLiteral("printButton")));
        QVERIFY(fixture->messages().isEmpty());
        const Serial made = shownSerial();
        checkPaper(first, made, QStringLiteral("户籍证明"), kHeadText, kHeadFields);
        const QList<QStringList> stored = fixture->rows(store::RegisterTable::Certificates);
        // Printed again (a jammed sheet): the same certificate, no second serial.
        const QString again = pdfPath(QStringLiteral("again"));
        fixture->printToPdf(again);
        fixture->answerPrintDialog(true);
        QVERIFY(click(making, QStringLiteral("printButton")));
        checkPaper(again, made, QStringLiteral("户籍证明"), kHeadText, kHeadFields);
        QCOMPARE(fixture->rows(store::RegisterTable::Certificates), stored);
        QStringList printed;
        for (const QMap<QString, QString>& row : logRows(*fixture, store::oplog::kinds::kPrintSheet)) {
            printed << row.value(QStringLiteral("对象"));
        }
        // Two entries for two printings, both under the one serial. The dialog that was given up
        // left none.
        QCOMPARE(printed, QStringList({made.serial, made.serial}));
    }

    void withoutAPrinterThePaperIsSaved() {
        fixture->setPrinterState(PrinterState::NoPrinter);
        QVERIFY(openMaking());
        QVERIFY(preview(kHouseholdMoveOut, QStringLiteral("B-2")));
        const QString path = pdfPath(QStringLiteral("saved"));
        // With no printer the print button offers to save instead, so it is the file dialog that
        // has to be answered, and the saved page must carry its QR code all the same.
        fixture->answerSaveFile(path);
        QVERIFY(click(making, QStringLiteral("printButton")));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("没有安装打印机。\n可以将此证明另存为 PDF 文件。"));
        QCOMPARE(pdfPages(path), 1);
        QCOMPARE(scannedQrCode(path), QStringLiteral("HUJI-CERT:%1:%2").arg(shownSerial().serial, shownSerial().code));
    }

    void wordingComesFromTheSettings_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("text");
        // The names in braces are filled from the person and the settings. Only the sentence
        // changes; the fields below it are still expected as kHeadFields.
        QTest::newRow("the office's own wording")
            << "[证明模板]\n户籍证明（个人）={单位名称}证明：{姓名}，身份证号{身份证号}，住{住址}。特此证明。"
            << QString()
            << "北京市东城区和平里派出所证明：张𠀀，身份证号110101198001010011，住人民路𠀋街1号。特此证明。";
        QTest::newRow("a placeholder the kind does not know")
            << "[证明模板]\n户籍证明（个人）=兹证明{名字}系我处户籍人口，{住址}。"
            << "证明模板「户籍证明（个人）」中有无法识别的占位符：{名字}\n"
               "可用的占位符：{单位名称}、{姓名}、{性别}、{民族}、{出生日期}、{身份证号}、{户号}、{与户主关系}、{住址}"
               "\n"
               "请改正 huji.ini 中 [证明模板] 的 户籍证明（个人），改正前不能开具此种证明。"
            << QString();
        // The same unknown placeholder under another kind's key does not stop this certificate,
        // because the wording of the chosen kind is the one that counts.
        QTest::newRow("another kind's wording changes nothing here")
            << "[证明模板]\n迁出证明（个人）=兹证明{名字}。" << QString() << kHeadText;
    }

    void wordingComesFromTheSettings() {
        QFETCH(QString, settings);
        QFETCH(QString, refusal);
        QFETCH(QString, text);
        // Written after init has logged the clerk in, so the test also shows that the wording is
        // read later than that.
        appendToSettings(settings);
        QVERIFY(openMaking());
        QVERIFY(preview(kPersonCertificate, kHeadId));
        if (!refusal.isEmpty()) {
            QCOMPARE(fixture->lastMessage().text, refusal);
            QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
            QVERIFY(!control<QWidget>(making, QStringLiteral("pdfButton"))->isEnabled());
            QVERIFY(fixture->rows(store::RegisterTable::Certificates).isEmpty());
            return;
        }
        const QString path = pdfPath(QStringLiteral("worded"));
        fixture->answerSaveFile(path);
        QVERIFY(click(making, QStringLiteral("pdfButton")));
        checkPaper(path, shownSerial(), QStringLiteral("户籍证明"), text, kHeadFields);
    }

    void aWordingMistypedAfterThePreviewMakesOutNothing() {
        QVERIFY(openMaking());
        QVERIFY(preview(kPersonCertificate, kHeadId));
        // The wording is broken while a valid preview is on the screen. It must be read again at
        // the click, or the old text would go to paper; the refusal leaves neither a stored
        // certificate nor a file.
        appendToSettings(QStringLiteral("[证明模板]\n户籍证明（个人）=兹证明{姓民}。"));
        fixture->answerSaveFile(pdfPath(QStringLiteral("never")));
        QVERIFY(click(making, QStringLiteral("pdfButton")));
        QVERIFY(fixture->lastMessage().text.startsWith(
            QStringLiteral("证明模板「户籍证明（个人）」中有无法识别的占位符：{姓民}")));
        QVERIFY(fixture->rows(store::RegisterTable::Certificates).isEmpty());
        QVERIFY(!QFile::exists(pdfPath(QStringLiteral("never"))));
    }

    void aRegisterChangedAfterThePreviewIsPreviewedAgain() {
        QVERIFY(openMaking());
        QVERIFY(preview(kPersonCertificate, kHeadId));
        {
            store::Connection db = store::OpenDatabase();
            const store::HouseholdRecord shown = *store::households::find(db, QStringLiteral("A-1"));
            QCOMPARE(store::operations::correctHousehold(db, actor(), shown, shown.category, "人民路2号"),
                     store::operations::Refusal::None);
        }
        const QString path = pdfPath(QStringLiteral("corrected"));
        fixture->answerSaveFile(path);
        QVERIFY(click(making, QStringLiteral("pdfButton")));
        // The first click only renews the preview: no row and no file, though a path was ready for
        // the dialog.
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("预览之后登记情况有变，请核对新的预览后再打印"));
        QVERIFY(fixture->rows(store::RegisterTable::Certificates).isEmpty());
        QVERIFY(!QFile::exists(path));
        // What the clerk now reads is what goes to paper.
        fixture->answerSaveFile(path);
        QVERIFY(click(making, QStringLiteral("pdfButton")));
        QStringList fields = kHeadFields;
        // Everything but the address is expected unchanged, in the sentence and in the last field.
        // The copy of kHeadText is needed because replace alters the string it is called on.
        fields.last() = QStringLiteral("住址：人民路2号");
        checkPaper(path, shownSerial(), QStringLiteral("户籍证明"),
                   QString(kHeadText).replace(kAddress, QStringLiteral("人民路2号")), fields);
    }

    void withoutTheOfficesNameNothingIsMadeOut() {
        // Removes the whole file that init wrote to, and with it the office's name. The refusal
        // comes at the preview, so printButton is not enabled in the first place.
        QFile::remove(store::settingsPath());
        QVERIFY(openMaking());
        QVERIFY(preview(kPersonCertificate, kHeadId));
        QCOMPARE(fixture->lastMessage().text,
                 QStringLiteral("huji.ini 中没有设置本处的名称（[Office] name=），不能开具证明"));
        QVERIFY(!control<QWidget>(making, QStringLiteral("printButton"))->isEnabled());
    }

    // lastDetail is the last line of the details, where the certificate is compared with today's
    // register. Exit code 0 belongs to the first row alone. A withdrawn certificate still matches
    // the register and is invalid all the same; for a wrong code there are no details, so nothing
    // tells whether the serial exists.
    void checkTellsWhetherTheCertificateStillHolds_data() {
        QTest::addColumn<Since>("since");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("lastDetail");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("as made out") << Since::Nothing << "证明有效：本处开具，未撤回，今日登记与证明相符"
                                     << "今日登记：与证明相符" << 0;
        QTest::newRow("address corrected since") << Since::AddressCorrected << "登记情况已变更，与证明不符：住址"
                                                 << "  住址：证明所载“人民路𠀋街1号”，今日登记“人民路2号”" << 1;
        QTest::newRow("moved out since") << Since::MovedOut
                                         << "登记情况已变更，与证明不符：该人已迁出，不能开具户籍证明"
                                         << "今日登记：该人已迁出，不能开具户籍证明" << 1;
        QTest::newRow("withdrawn") << Since::Withdrawn << "此证明已撤回，不再有效"
                                   << "今日登记：与证明相符" << 1;
        QTest::newRow("wrong code") << Since::WrongCode << "本处未开具此证明"
                                    << "" << 1;
    }

    void checkTellsWhetherTheCertificateStillHolds() {
        QFETCH(Since, since);
        QFETCH(QString, verdict);
        QFETCH(QString, lastDetail);
        QFETCH(int, exitCode);
        // The child, not the head: a head moves out only with the household.
        const QString subject = since == Since::MovedOut ? kChildId : kHeadId;
        Serial made = makeOutToFile(kPersonCertificate, subject, pdfPath(QStringLiteral("checked")));
        QVERIFY(!made.serial.isEmpty());
        {
            // Changes the register after the certificate was made out, for the two cases that need
            // it. The wrong code and the withdrawal have their turn further down.
            store::Connection db = store::OpenDatabase();
            if (since == Since::AddressCorrected) {
                const store::HouseholdRecord shown = *store::households::find(db, QStringLiteral("A-1"));
                QCOMPARE(store::operations::correctHousehold(db, actor(), shown, shown.category, "人民路2号"),
                         store::operations::Refusal::None);
            }
            if (since == Since::MovedOut) {
                QCOMPARE(store::operations::movePersonOut(db, actor(), {"2027-1-1", "天津", "李四", kChildId, "A-1"}),
                         store::operations::Refusal::None);
            }
        }
        if (since == Since::WrongCode) {
            // A fixed wrong code could by chance be the right one, so BBBBBBBB takes the place of
            // AAAAAAAA in that case.
            made.code = made.code == QLatin1String("AAAAAAAA") ? "BBBBBBBB" : "AAAAAAAA";
        }
        QWidget* checking = checkScreen(made);
        QVERIFY(checking != nullptr);
        if (since == Since::Withdrawn) {
            QVERIFY(type(checking, QStringLiteral("reasonEdit"), QStringLiteral("当事人遗失后补开")));
            // The question comes up during the click, so its answer is given first. The verdict
            // below is then read from the same screen, which has to renew it after the withdrawal.
            fixture->answerQuestion(true);
            QVERIFY(click(checking, QStringLiteral("withdrawButton")));
        }
        QCOMPARE(text(checking, QStringLiteral("verdictLabel")), verdict);
        const QStringList shown = details(checking);
        // For a wrong code the field is empty, and splitting an empty text still gives one empty
        // item, so last() has something to return.
        QCOMPARE(shown.last(), lastDetail);
        const CommandAnswer answer = checkOnTheCommandLine(made.serial, made.code);
        QCOMPARE(answer.exitCode, exitCode);
        QCOMPARE(answer.out.value(answer.out.size() - 1), verdict);
        // Screen and command line must say the same: the command line prints the lines of the
        // details, then the verdict as its last line. With a wrong code it prints the verdict
        // alone.
        QCOMPARE(answer.out.mid(0, answer.out.size() - 1), since == Since::WrongCode ? QStringList() : shown);
        if (since == Since::WrongCode) {
            QVERIFY(!control<QWidget>(checking, QStringLiteral("withdrawButton"))->isEnabled());
            return;
        }
        QCOMPARE(shown.mid(0, 3),
                 QStringList({"编号：" + made.serial, "种类：户籍证明（个人）", "证明对象：" + subject}));
        QVERIFY(shown.contains(QStringLiteral("开具时间：2027-01-01 09:30:00　开具人：%1").arg(kClerk)));
    }

    void withdrawingAsksForAReasonAndConfirmation_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("withdrawn");
        // A reason made of spaces counts as none, even though the row would confirm the question.
        QTest::newRow("no reason") << "  " << true << "请输入撤回原因" << false;
        QTest::newRow("declined") << "打印错误" << false << "" << false;
        QTest::newRow("confirmed") << "打印错误" << true << "" << true;
    }

    void withdrawingAsksForAReasonAndConfirmation() {
        QFETCH(QString, reason);
        QFETCH(bool, confirmed);
        QFETCH(QString, message);
        QFETCH(bool, withdrawn);
        const Serial made = makeOutToFile(kHouseholdCertificate, QStringLiteral("A-1"), pdfPath("household"));
        QWidget* checking = checkScreen(made);
        QVERIFY(checking != nullptr);
        QVERIFY(type(checking, QStringLiteral("reasonEdit"), reason));
        fixture->answerQuestion(confirmed);
        QVERIFY(click(checking, QStringLiteral("withdrawButton")));
        QCOMPARE(fixture->lastMessage().text, message);
        if (!message.isEmpty()) {
            QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
            // The reason is checked before the question is asked, so the answer laid ready stays
            // unused.
            QVERIFY(fixture->questions().isEmpty());
        } else {
            QCOMPARE(fixture->questions().last().title, QStringLiteral("撤回证明"));
            QCOMPARE(fixture->questions().last().text,
                     QStringLiteral("撤回后此证明不再有效，且不能恢复。\n确实要撤回证明 %1 吗？\n原因：打印错误")
                         .arg(made.serial));
        }
        const QList<QMap<QString, QString>> logged = logRows(*fixture, store::oplog::kinds::kWithdrawCertificate);
        QCOMPARE(logged.isEmpty(), !withdrawn);
        QCOMPARE(control<QWidget>(checking, QStringLiteral("withdrawButton"))->isEnabled(), !withdrawn);
        // 1 once the certificate is withdrawn, 0 while it still holds; a declined or refused
        // withdrawal must not change the result.
        QCOMPARE(checkOnTheCommandLine(made.serial, made.code).exitCode, withdrawn ? 1 : 0);
        if (withdrawn) {
            QCOMPARE(logged[0].value(QStringLiteral("对象")), made.serial);
            QCOMPARE(logged[0].value(QStringLiteral("用户")), kClerk);
            QCOMPARE(logged[0].value(QStringLiteral("详情")), QStringLiteral("打印错误"));
            QVERIFY(details(checking).contains(
                QStringLiteral("撤回：2027-01-01 09:30:00　撤回人：%1　原因：打印错误").arg(kClerk)));
        }
    }

    void commandLineWithoutTheRegisterSaysSo_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("complaint");
        // Both rows end with 2, which tells a check that could not be made from one that found the
        // certificate invalid, 1.
        QTest::newRow("register lost") << QStringList{"2027-000001", "AAAAAAAA"} << true
                                       << "huji: 无法读取户籍数据库 (the register cannot be read)：";
        QTest::newRow("no code") << QStringList{"2027-000001"} << false
                                 << "huji: 请给出证明的编号和校验码 (give the certificate's serial and check code)";
    }

    void commandLineWithoutTheRegisterSaysSo() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, lost);
        QFETCH(QString, complaint);
        if (lost) {
            fixture->loseRegister();
        }
        // checkOnTheCommandLine is not used because it passes a serial and a code each time, and
        // one row leaves the code out.
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        app::Terminal terminal{outStream, errStream};
        QCOMPARE(app::answerCommandLine(QStringList{QStringLiteral("--check-certificate")} + arguments, terminal),
                 std::optional<int>(2));
        QVERIFY2(err.startsWith(complaint), qPrintable(err));
        QVERIFY(out.isEmpty());
    }

    void screenshots() {
        HUJI_SHOTS_ONLY();
        QVERIFY(openMaking());
        QVERIFY(preview(kHouseholdCertificate, QStringLiteral("A-1")));
        shoot(making->window(), QStringLiteral("frmzhengming-preview"));
        fixture->answerSaveFile(pdfPath(QStringLiteral("shot")));
        QVERIFY(click(making, QStringLiteral("pdfButton")));
        shoot(making->window(), QStringLiteral("frmzhengming-made-out"));
        // run gives an empty text when pdftoppm succeeds, so a failure shows its sentence in the
        // comparison.
        QCOMPARE(run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                                  QStringLiteral("-singlefile"), pdfPath(QStringLiteral("shot")),
                                                  shotsFolder() + QStringLiteral("/certificate")}),
                 QString());
        const Serial made = shownSerial();
        QVERIFY(click(making, QStringLiteral("closeButton")));
        settle();
        QWidget* checking = checkScreen(made);
        QVERIFY(checking != nullptr);
        shoot(checking->window(), QStringLiteral("frmheyan"));
    }
};

HUJI_TEST_MAIN(CertificatesTest)
#include "tst_certificates.moc"
