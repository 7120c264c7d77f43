#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include "documents/pdffile.h"
#include "documents/pdfjoin.h"
#include "output/pdfpages.h"
#include "shell/fonts.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

namespace {

// A PDF of one line of text a page, titled `title`, as the program's writer makes it.
QByteArray pdfOf(const QStringList& pages, const QString& title) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        preparePdfWriter(writer);
        writer.setTitle(title);
        QPainter painter(&writer);
        painter.setFont(QFont(kPaperFamily, 12));
        for (int page = 0; page < pages.size(); ++page) {
            if (page > 0) {
                writer.newPage();
            }
            painter.drawText(QPointF(300, 300), pages[page]);
        }
    }
    return buffer.buffer();
}

QString titleOf(const QString& path) {
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    pdfinfo.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(pdfinfo.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Title:"))) {
            return line.mid(6).trimmed();
        }
    }
    return {};
}

}  // namespace

class PdfJoinTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void joinedPagesComeInTheOrderAsked_data() {
        QTest::addColumn<QList<QStringList>>("parts");
        QTest::addColumn<QList<int>>("partOfPage");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("one part") << QList<QStringList>{{"甲一", "甲二"}} << QList<int>{0, 0}
                                  << QStringList{"甲一", "甲二"};
        QTest::newRow("ranges") << QList<QStringList>{{"一", "二"}, {"三"}, {"四", "五"}} << QList<int>{0, 0, 1, 2, 2}
                                << QStringList{"一", "二", "三", "四", "五"};
        QTest::newRow("in turns") << QList<QStringList>{{"一", "二", "五"}, {"三", "四", "六"}}
                                  << QList<int>{0, 0, 1, 1, 0, 1} << QStringList{"一", "二", "三", "四", "五", "六"};
        QTest::newRow("later part first")
            << QList<QStringList>{{"乙"}, {"甲"}} << QList<int>{1, 0} << QStringList{"甲", "乙"};
    }

    void joinedPagesComeInTheOrderAsked() {
        QFETCH(QList<QStringList>, parts);
        QFETCH(QList<int>, partOfPage);
        QFETCH(QStringList, pages);
        QList<QByteArray> documents;
        for (int part = 0; part < parts.size(); ++part) {
            documents << pdfOf(parts[part], QStringLiteral("第%1份").arg(part + 1));
        }
        const std::optional<QByteArray> joined = joinPdfParts(documents, partOfPage);
        QVERIFY(joined.has_value());
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("joined.pdf"));
        QVERIFY(writeFileAside(path, [&](QIODevice& file) { return file.write(*joined) == joined->size(); }));
        QCOMPARE(pdfPages(path), pages.size());
        QCOMPARE(pdfTextLines(path), pages);
        QCOMPARE(titleOf(path), QStringLiteral("第1份"));
    }

    void partsThatDoNotMatchTheOrderAreRefused_data() {
        QTest::addColumn<QList<QByteArray>>("parts");
        QTest::addColumn<QList<int>>("partOfPage");
        const QByteArray two = pdfOf({"一", "二"}, QStringLiteral("二页"));
        QTest::newRow("a page more than the part has") << QList<QByteArray>{two} << QList<int>{0, 0, 0};
        QTest::newRow("a page of the part left out") << QList<QByteArray>{two} << QList<int>{0};
        QTest::newRow("no such part") << QList<QByteArray>{two} << QList<int>{0, 1};
        QTest::newRow("not a PDF") << QList<QByteArray>{two, "一二三"} << QList<int>{0, 0, 1};
        QTest::newRow("cut short") << QList<QByteArray>{two.first(two.size() / 2)} << QList<int>{0, 0};
        QTest::newRow("no parts") << QList<QByteArray>{} << QList<int>{};
    }

    void partsThatDoNotMatchTheOrderAreRefused() {
        QFETCH(QList<QByteArray>, parts);
        QFETCH(QList<int>, partOfPage);
        QVERIFY(!joinPdfParts(parts, partOfPage).has_value());
    }
};

HUJI_TEST_MAIN(PdfJoinTest)
#include "tst_pdfjoin.moc"
