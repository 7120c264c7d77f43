/*
 * Builds small PDFs in memory, joins them with joinPdfFiles and reads the result back. A list with
 * one entry per output page names the document that page comes from, and pages of one document
 * keep their own order. Where the result matters it goes through writeFileAside to a file, since
 * qpdf and pdfinfo need a path; where only refusal matters it goes to a buffer. qpdf judges the
 * structure, pdfinfo the title, and the text lines show the page order. Both tools have to be
 * found on the search path.
 */
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>
#include <vector>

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
        // The inner scope ends the painter first and then the writer. The PDF's closing part is
        // written only when painting ends, so bytes taken from the buffer before that would be an
        // unfinished file.
        QPdfWriter writer(&buffer);
        preparePdfWriter(writer);
        writer.setTitle(title);
        QPainter painter(&writer);
        painter.setFont(QFont(kPaperFamily, 12));
        for (int page = 0; page < pages.size(); ++page) {
            // A new writer already stands on its first page, so three texts need two calls of
            // newPage; a call for page 0 would put a blank page in front.
            if (page > 0) {
                writer.newPage();
            }
            painter.drawText(QPointF(300, 300), pages[page]);
        }
    }
    return buffer.buffer();
}

// A PDF of one page with a picture of noise, which no deflating makes smaller than a few MiB, and
// `text` under it.
QByteArray pdfWithNoise(const QString& text) {
    QImage noise(2400, 2000, QImage::Format_RGB32);
    // The fixed seed gives the same picture on each run, so the size check in
    // largeDocumentsAreJoinedWhole does not come and go.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            noise.setPixel(x, y, random.generate());
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        preparePdfWriter(writer);
        QPainter painter(&writer);
        painter.drawImage(QPointF(0, 0), noise);
        painter.setFont(QFont(kPaperFamily, 12));
        painter.drawText(QPointF(300, 1500), text);
    }
    return buffer.buffer();
}

// The documents joined into `joined`, each read from a device of its own, as the report's painters
// leave theirs; false when they were refused.
bool join(const QList<QByteArray>& documents, const QList<int>& documentOfPage, QIODevice& joined) {
    // The vector owns the buffers and `devices` only borrows them. When the vector grows it moves
    // the pointers, not the QBuffers, so the addresses taken earlier stay good until the join has
    // returned.
    std::vector<std::unique_ptr<QBuffer>> buffers;
    QList<QIODevice*> devices;
    for (const QByteArray& document : documents) {
        buffers.push_back(std::make_unique<QBuffer>());
        buffers.back()->setData(document);
        buffers.back()->open(QIODevice::ReadOnly);
        devices << buffers.back().get();
    }
    return joinPdfFiles(devices, documentOfPage, joined);
}

// What qpdf finds wrong with a PDF file; empty when it finds nothing.
QString qpdfCheck(const QString& path) {
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    // This is also false when qpdf could not be started, so a machine without it fails the test
    // instead of passing the file.
    if (!qpdf.waitForFinished(60000)) {
        return QStringLiteral("qpdf did not finish");
    }
    // qpdf leaves a code other than 0 for warnings as well as errors, so a file it merely warns
    // about is reported too.
    return qpdf.exitCode() == 0 ? QString()
                                : QString::fromUtf8(qpdf.readAllStandardOutput() + qpdf.readAllStandardError());
}

// Takes the rest of pdfinfo's first line that begins with "Title:", six characters, without the
// padding. No title and no pdfinfo both give an empty string, which cannot match the title
// expected.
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
        // The third "0" resumes part 0 where it stopped: 一 and 二 come from part 0, 三 and 四 from
        // part 1, then 五 from part 0 and 六 from part 1.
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
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("joined.pdf"));
        QVERIFY(writeFileAside(path, [&](QIODevice& file) { return join(documents, partOfPage, file); }));
        QCOMPARE(qpdfCheck(path), QString());
        QCOMPARE(pdfPages(path), pages.size());
        QCOMPARE(pdfTextLines(path), pages);
        // The title is that of part 0, whichever part opens the file: in "later part first" page
        // one comes from 第2份, yet the title is 第1份.
        QCOMPARE(titleOf(path), QStringLiteral("第1份"));
    }

    // Objects far larger than what is read at a time: a page tree of many pages, a picture of some MiB.
    void largeDocumentsAreJoinedWhole() {
        QStringList many;
        for (int page = 1; page <= 700; ++page) {
            many << QStringLiteral("第%1页").arg(page);
        }
        const QByteArray picture = pdfWithNoise(QStringLiteral("图"));
        // Guards the test's own input: a picture of 2,097,152 bytes or less would no longer stand
        // for a large object.
        QVERIFY2(picture.size() > (qsizetype{2} << 20), qPrintable(QString::number(picture.size())));
        QList<int> partOfPage(many.size(), 0);
        // Index 350 is the 351st place, so the picture falls between 第350页 and 第351页 and part 0
        // has to be resumed after it; 701 pages result.
        partOfPage.insert(350, 1);
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("joined.pdf"));
        QVERIFY(writeFileAside(path, [&](QIODevice& file) {
            return join({pdfOf(many, QStringLiteral("长")), picture}, partOfPage, file);
        }));
        QCOMPARE(qpdfCheck(path), QString());
        QStringList pages = many;
        pages.insert(350, QStringLiteral("图"));
        QCOMPARE(pdfTextLines(path), pages);
        QVERIFY(QFile(path).size() > picture.size());
    }

    void partsThatDoNotMatchTheOrderAreRefused_data() {
        QTest::addColumn<QList<QByteArray>>("parts");
        QTest::addColumn<QList<int>>("partOfPage");
        const QByteArray two = pdfOf({"一", "二"}, QStringLiteral("二页"));
        QTest::newRow("a page more than the part has") << QList<QByteArray>{two} << QList<int>{0, 0, 0};
        // A part has to be used up: two pages with one asked for is refused, not shortened.
        QTest::newRow("a page of the part left out") << QList<QByteArray>{two} << QList<int>{0};
        QTest::newRow("no such part") << QList<QByteArray>{two} << QList<int>{0, 1};
        QTest::newRow("not a PDF") << QList<QByteArray>{two, "一二三"} << QList<int>{0, 0, 1};
        // The first half of the bytes lacks the end of the file, where a PDF keeps the way to its
        // objects.
        QTest::newRow("cut short") << QList<QByteArray>{two.first(two.size() / 2)} << QList<int>{0, 0};
        QTest::newRow("no parts") << QList<QByteArray>{} << QList<int>{};
    }

    void partsThatDoNotMatchTheOrderAreRefused() {
        QFETCH(QList<QByteArray>, parts);
        QFETCH(QList<int>, partOfPage);
        QBuffer joined;
        joined.open(QIODevice::WriteOnly);
        QVERIFY(!join(parts, partOfPage, joined));
        // Refused before the first byte: nothing half-joined is left to put in place.
        QCOMPARE(joined.data(), QByteArray());
    }

    void aJoinedFileThatCannotBeWrittenIsRefused() {
        QBuffer unwritable;
        unwritable.open(QIODevice::ReadOnly);
        // Has to be set before the write that causes the warning. Qt Test also fails when an
        // expected message never comes, so this shows that a write was tried.
        QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
        QVERIFY(!join({pdfOf({"一", "二"}, QStringLiteral("二页"))}, {0, 0}, unwritable));
    }
};

HUJI_TEST_MAIN(PdfJoinTest)
#include "tst_pdfjoin.moc"
