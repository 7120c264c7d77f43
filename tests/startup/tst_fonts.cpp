#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

#include "shell/fonts.h"
#include "support/testmain.h"

using namespace huji;

// The paper face as the screens and reports ask for it: both its files are known, whether Qt lists
// its fonts once or again, and however often the program starts in one process.
class FontsTest : public QObject {
    Q_OBJECT

  private:
    static void songFaceIsThePaperFile(bool bold, const QString& style) {
        const QFontInfo shown(songFont(26, bold));
        QCOMPARE(shown.family(), kPaperFamily);
        // A style of its own, not Regular thickened: the bold file itself is in use.
        QCOMPARE(shown.styleName(), style);
        QCOMPARE(shown.bold(), bold);
    }

    static void bothWeightsShowTheirOwnFile() {
        songFaceIsThePaperFile(false, QStringLiteral("Regular"));
        songFaceIsThePaperFile(true, QStringLiteral("Bold"));
    }

  private Q_SLOTS:
    void songFontsUseThePaperFiles_data() {
        QTest::addColumn<int>("starts");
        QTest::addColumn<bool>("listedAgain");
        QTest::newRow("one start") << 0 << false;
        QTest::newRow("a second start in the process") << 1 << false;
        // Qt forgets its application fonts and lists the machine's again (as when one is removed).
        QTest::newRow("fonts listed again") << 0 << true;
        QTest::newRow("listed again, then started again") << 1 << true;
    }

    void songFontsUseThePaperFiles() {
        QFETCH(int, starts);
        QFETCH(bool, listedAgain);
        if (listedAgain) {
            QFontDatabase::removeAllApplicationFonts();
        }
        for (int i = 0; i < starts; ++i) {
            installFonts();
        }
        QVERIFY(QFontDatabase::hasFamily(kPaperFamily));
        const QStringList styles = QFontDatabase::styles(kPaperFamily);
        QCOMPARE(styles.count(QStringLiteral("Regular")), 1);
        QCOMPARE(styles.count(QStringLiteral("Bold")), 1);
        bothWeightsShowTheirOwnFile();
    }

    void songTextBeyondTheBasicPlaneIsDrawnByThePaperFaces_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        QTest::newRow("Extension A, in the paper face") << "㛃" << kPaperFamily;
        QTest::newRow("Extension B, in the paper face") << "𠀋" << kPaperFamily;
        QTest::newRow("Extension B") << "𠀁" << kPaperBeyondFamilies[0];
        QTest::newRow("Extension E") << "𫠠" << kPaperBeyondFamilies[0];
        QTest::newRow("Extension G") << "𰀀" << kPaperBeyondFamilies[1];
    }

    void songTextBeyondTheBasicPlaneIsDrawnByThePaperFaces() {
        QFETCH(QString, text);
        QFETCH(QString, family);
        for (const bool bold : {false, true}) {
            QTextLayout layout(text, songFont(9, bold));
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            QCOMPARE(runs.size(), 1);
            // Qt may give the family name as fontconfig matched it, in lower case.
            QCOMPARE(runs.first().rawFont().familyName().toLower(), family.toLower());
            QVERIFY(runs.first().glyphIndexes().value(0) != 0);
        }
    }

    void theScreensSansFaceIsTheApplicationsFont() { QCOMPARE(QFontInfo(QApplication::font()).family(), kSansFamily); }
};

HUJI_TEST_MAIN(FontsTest)
#include "tst_fonts.moc"
