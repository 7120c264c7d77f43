/*
 * Walks through the look-up and record screens and takes eight pictures of the main window,
 * without any expectation about what they show. Each test opens a screen, fills it, takes the
 * picture and closes it with Command1 before the next one opens. The two record screens are taken
 * twice, once registered and once moved out.
 */
#include "query/install.h"
#include "queryscenes.h"
#include "support/shots.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using namespace huji::test::queryscenes;

// Pictures of the six screens, for looking at them.
class ShotsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

    // Lets the window settle before the picture is taken. The test:: prefix is needed because this
    // method hides the function of the same name.
    static void shoot(const QString& name) {
        settle();
        test::shoot(theMainWindow(), name);
    }

  private Q_SLOTS:
    void initTestCase() {
        HUJI_SHOTS_ONLY();
        query::install();
    }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        // One fixed window size keeps the pictures comparable from run to run.
        enterScene(*fixture)->resize(1000, 720);
    }
    void cleanup() { fixture.reset(); }

    void lookUpScreens() {
        QWidget* w = openScreen(QStringLiteral("chuhao"), QStringLiteral("frmchuhao"));
        // A real head's number is typed so that the picture shows a result, not an empty screen.
        QVERIFY(type(w, QStringLiteral("Text3"), kHeadId));
        QVERIFY(click(w, QStringLiteral("Command2")));
        shoot(QStringLiteral("frmchuhao"));
        QVERIFY(click(w, QStringLiteral("Command1")));
        w = openScreen(QStringLiteral("czhuzhi"), QStringLiteral("frmczhuzhi"));
        QVERIFY(click(w, QStringLiteral("Option1")));
        QVERIFY(type(w, QStringLiteral("Text1"), QStringLiteral("mv")));
        QVERIFY(type(w, QStringLiteral("Text2"), QStringLiteral("9")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        shoot(QStringLiteral("frmczhuzhi"));
    }

    void householdScreens() {
        QWidget* w = openScreen(QStringLiteral("hxinxi"), QStringLiteral("frmcxh"));
        QVERIFY(w != nullptr);
        shoot(QStringLiteral("frmcxh"));
        QVERIFY(click(w, QStringLiteral("Command1")));
        w = openHouseholdRecord(QStringLiteral("mv"), QStringLiteral("9"));
        QVERIFY(w != nullptr);
        shoot(QStringLiteral("frmhomexg-registered"));
        QVERIFY(click(w, QStringLiteral("Command1")));
        // The same screen as above for another household, now in its moved-out state.
        QVERIFY(openHouseholdRecord(QStringLiteral("qc"), QStringLiteral("2")) != nullptr);
        shoot(QStringLiteral("frmhomexg-movedout"));
    }

    void personScreens() {
        QWidget* w = openScreen(QStringLiteral("rxinxi"), QStringLiteral("frmcxp"));
        QVERIFY(w != nullptr);
        shoot(QStringLiteral("frmcxp"));
        QVERIFY(click(w, QStringLiteral("Command1")));
        w = openPersonRecord(kMemberId);
        QVERIFY(w != nullptr);
        shoot(QStringLiteral("frmpeoplexg-registered"));
        QVERIFY(click(w, QStringLiteral("Command1")));
        // The number of the person who moved out alone, which brings up the read-only layout.
        QVERIFY(openPersonRecord(QStringLiteral("110102199901015555")) != nullptr);
        shoot(QStringLiteral("frmpeoplexg-movedout"));
    }
};

HUJI_TEST_MAIN(ShotsTest)
#include "tst_shots.moc"
