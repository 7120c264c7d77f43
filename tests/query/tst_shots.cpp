#include <QDir>

#include "query/install.h"
#include "queryscenes.h"
#include "shell/mainfrm.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using namespace huji::test::queryscenes;

// Pictures of the six screens, for looking at them; runs only when HUJI_SHOTS names a folder.
class ShotsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;
    QString folder;

    void shoot(const QString& name) {
        settle();
        QVERIFY(theMainWindow()->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }

    void open(const QString& entry, const QString& screenName, const QStringList& typed) {
        QVERIFY(triggerAction(entry));
        QWidget* w = screen(screenName);
        for (int i = 0; i + 1 < typed.size(); i += 2) {
            QVERIFY(type(w, typed[i], typed[i + 1]));
        }
        if (!typed.isEmpty()) {
            QVERIFY(click(w, QStringLiteral("Command2")));
        }
    }

  private Q_SLOTS:
    void initTestCase() {
        folder = qEnvironmentVariable("HUJI_SHOTS");
        if (folder.isEmpty()) {
            QSKIP("set HUJI_SHOTS to a folder to take the pictures");
        }
        QDir().mkpath(folder);
        query::install();
    }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        seedRegister(*fixture);
        fixture->login()->resize(1000, 720);
    }
    void cleanup() { fixture.reset(); }

    void lookUpScreens() {
        open(QStringLiteral("chuhao"), QStringLiteral("frmchuhao"), {QStringLiteral("Text3"), kHeadId});
        shoot(QStringLiteral("frmchuhao"));
        QVERIFY(click(screen(QStringLiteral("frmchuhao")), QStringLiteral("Command1")));
        QVERIFY(triggerAction(QStringLiteral("czhuzhi")));
        QWidget* w = screen(QStringLiteral("frmczhuzhi"));
        QVERIFY(click(w, QStringLiteral("Option1")));
        QVERIFY(type(w, QStringLiteral("Text1"), QStringLiteral("mv")));
        QVERIFY(type(w, QStringLiteral("Text2"), QStringLiteral("9")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        shoot(QStringLiteral("frmczhuzhi"));
    }

    void householdScreens() {
        open(QStringLiteral("hxinxi"), QStringLiteral("frmcxh"), {});
        shoot(QStringLiteral("frmcxh"));
        QWidget* w = screen(QStringLiteral("frmcxh"));
        QVERIFY(type(w, QStringLiteral("Text1"), QStringLiteral("mv")));
        QVERIFY(type(w, QStringLiteral("Text2"), QStringLiteral("9")));
        QVERIFY(click(w, QStringLiteral("Command2")));
        shoot(QStringLiteral("frmhomexg-registered"));
        QVERIFY(click(screen(QStringLiteral("frmhomexg")), QStringLiteral("Command1")));
        open(QStringLiteral("hxinxi"), QStringLiteral("frmcxh"),
             {QStringLiteral("Text1"), QStringLiteral("qc"), QStringLiteral("Text2"), QStringLiteral("2")});
        shoot(QStringLiteral("frmhomexg-movedout"));
    }

    void personScreens() {
        open(QStringLiteral("rxinxi"), QStringLiteral("frmcxp"), {});
        shoot(QStringLiteral("frmcxp"));
        QWidget* w = screen(QStringLiteral("frmcxp"));
        QVERIFY(type(w, QStringLiteral("Text1"), kMemberId));
        QVERIFY(click(w, QStringLiteral("Command2")));
        shoot(QStringLiteral("frmpeoplexg-registered"));
        QVERIFY(click(screen(QStringLiteral("frmpeoplexg")), QStringLiteral("Command1")));
        open(QStringLiteral("rxinxi"), QStringLiteral("frmcxp"),
             {QStringLiteral("Text1"), QStringLiteral("110102199901015555")});
        shoot(QStringLiteral("frmpeoplexg-movedout"));
    }
};

HUJI_TEST_MAIN(ShotsTest)
#include "tst_shots.moc"
