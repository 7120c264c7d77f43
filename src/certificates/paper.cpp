/*
 * Draws a certificate on one page, for the screen, a printer or a PDF file. Measures are tenths of
 * a millimetre, and printing scales them to the device. A pen carries the vertical position from
 * one part to the next, so the parts must be drawn in page order. Long text pushes the signatures
 * and the QR code down from their usual places. The pen can also record the texts and where they
 * stand, which the finishing of a PDF uses.
 */
#include "certificates/paper.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

#include "certificates/qrcode.h"
#include "documents/pdffile.h"

namespace huji::certificates {

namespace {

// The paper's margins and text column, in tenths of a millimetre.
constexpr double kLeft = 250;
constexpr double kRight = 1850;
constexpr double kTop = 250;
// 1850 - 250 = 1600, a text column 160 mm wide.
constexpr double kColumn = kRight - kLeft;
// Where the signatures and the QR code stand when the text above leaves them room.
constexpr double kSignaturesTop = 2000;
constexpr double kCheckCodeTop = 2420;
constexpr double kCheckCodeSize = 330;

// The paper's face, as the sheets print: 宋体, which the paper font (and beyond the basic plane its
// companions) stands in for. Sizes in tenths of a millimetre.
QFont paperFont(int size, bool bold = false) {
    QFont font(QStringLiteral("宋体"));
    // Pixels, not points: under the painter's scale one pixel is a tenth of a millimetre, so the
    // type shrinks and grows with the page.
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

}  // namespace

// Writes lines down the page from the top, keeping the own texts of what it writes.
class CertificatePaper::Pen {
  public:
    // ownTexts may be null, and then nothing is recorded. Neither the painter nor the record is
    // owned, so both must outlive the pen.
    Pen(QPainter& painter, OwnTexts* ownTexts) : painter_(painter), ownTexts_(ownTexts) {}

    double y() const { return y_; }
    void moveTo(double y) { y_ = y; }
    void skip(double height) { y_ += height; }

    // One line at `x` (its left end) on the current line, which does not advance.
    void put(double x, const QString& text, const QFont& font) {
        const QFontMetricsF metrics(font);
        const QRectF box(x, y_, metrics.horizontalAdvance(text), metrics.height());
        painter_.setFont(font);
        // drawText() places the baseline, so the ascent is added to make y_ the top of the line.
        painter_.drawText(QPointF(x, y_ + metrics.ascent()), text);
        if (ownTexts_ != nullptr) {
            // The box is mapped through the painter's transform, so it is recorded in device units
            // while the drawing goes on in page units.
            ownTexts_->add(font, painter_.transform().mapRect(box), text);
        }
    }
    double advance(const QString& text, const QFont& font) const { return QFontMetricsF(font).horizontalAdvance(text); }
    void centred(const QString& text, const QFont& font, double height) {
        put(kLeft + (kColumn - advance(text, font)) / 2, text, font);
        skip(height);
    }
    // A paragraph across the column, broken where it must; the first line starts at `indent`, the
    // others at `hanging`.
    void paragraph(const QString& text, const QFont& font, double lineHeight, double indent, double hanging) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The line just created is already counted, so a count of 1 means the first line. With
            // an indent of 84 it is 1600 - 84 = 1516 wide; with a hanging of 294 the others are
            // 1306.
            const double x = layout.lineCount() == 1 ? indent : hanging;
            line.setLineWidth(kColumn - x);
        }
        layout.endLayout();
        for (int n = 0; n < layout.lineCount(); ++n) {
            const QTextLine line = layout.lineAt(n);
            // The layout only finds the breaks; each line is drawn through put() so that it is
            // recorded too. Trimming drops the spaces left at a break.
            put(kLeft + (n == 0 ? indent : hanging), text.mid(line.textStart(), line.textLength()).trimmed(), font);
            skip(lineHeight);
        }
    }

    QPainter& painter() { return painter_; }

  private:
    QPainter& painter_;
    OwnTexts* ownTexts_;
    double y_ = kTop;
};

QByteArray checkCodeText(const QString& serial, const QString& checkCode) {
    return QStringLiteral("HUJI-CERT:%1:%2").arg(serial, checkCode).toUtf8();
}

// Expects the stored form "yyyy-MM-dd HH:mm:ss" and prints the day without leading zeros; a text
// that does not parse is printed as it is.
QString dayMadeOut(const QString& issuedAt) {
    const QDate day = QDateTime::fromString(issuedAt, QStringLiteral("yyyy-MM-dd HH:mm:ss")).date();
    return day.isValid() ? QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day()) : issuedAt;
}

void CertificatePaper::drawHeading(Pen& pen) const {
    pen.centred(content_.office, paperFont(62, true), 120);
    pen.centred(content_.title, paperFont(100, true), 170);
}

void CertificatePaper::drawSerial(Pen& pen) const {
    const QFont font = paperFont(38);
    // An empty serial marks a preview: placeholders stand for both numbers, whatever checkCode
    // holds.
    const bool numbered = !content_.serial.isEmpty();
    const QString serial = QStringLiteral("编号：") + (numbered ? content_.serial : QStringLiteral("（开具时编号）"));
    const QString code =
        QStringLiteral("校验码：") + (numbered ? content_.checkCode : QStringLiteral("（开具时生成）"));
    // Set from the right edge inwards: the code ends at the margin, and the serial ends 60 units
    // before the code.
    const double codeLeft = kRight - pen.advance(code, font);
    pen.put(codeLeft - 60 - pen.advance(serial, font), serial, font);
    pen.put(codeLeft, code, font);
    pen.skip(110);
}

void CertificatePaper::drawFields(Pen& pen) const {
    const QFont font = paperFont(42);
    pen.skip(40);
    pen.put(kLeft, QStringLiteral("登记信息："), paperFont(42, true));
    pen.skip(75);
    for (const auto& [name, value] : content_.fields) {
        const QString label = name + QStringLiteral("：");
        // Continuation lines hang under the value, not the label: a label 210 wide starts them at
        // 84 + 210 = 294.
        pen.paragraph(label + value, font, 72, 84, 84 + pen.advance(label, font));
    }
}

void CertificatePaper::drawSignatures(Pen& pen) const {
    const QFont font = paperFont(45);
    // With the text ending at 1700 the signatures stand at 2000; with it ending at 1950 they move
    // down to 2070.
    pen.moveTo(std::max(pen.y() + 120, kSignaturesTop));
    pen.put(kLeft, QStringLiteral("承办人："), font);
    pen.put(kLeft + 900, QStringLiteral("盖章："), font);
    // Room for a signature and the office's seal.
    pen.skip(260);
    const QString day = QStringLiteral("开具日期：") + content_.madeOutOn;
    pen.put(kRight - pen.advance(day, font), day, font);
    pen.skip(100);
}

bool CertificatePaper::drawCheckCode(Pen& pen) const {
    // Signatures at 2000 leave the pen at 2000 + 260 + 100 = 2360, and 60 more is exactly 2420. If
    // they are pushed lower, the square moves down by as much.
    const QRectF square(kLeft, std::max(pen.y() + 60, kCheckCodeTop), kCheckCodeSize, kCheckCodeSize);
    QPainter& painter = pen.painter();
    if (content_.serial.isEmpty()) {
        painter.save();
        painter.setPen(QPen(Qt::gray, 4, Qt::DashLine));
        painter.drawRect(square);
        painter.restore();
    } else {
        const QrCode code(checkCodeText(content_.serial, content_.checkCode));
        // A certificate without its QR code counts as not drawn; the false travels through draw()
        // to the caller of printOn().
        if (!code.made()) {
            return false;
        }
        code.draw(painter, square);
    }
    pen.moveTo(square.top() + square.height() / 2 - 25);
    pen.put(square.right() + 50, QStringLiteral("凭编号和校验码可在本处核验此证明"), paperFont(34));
    return true;
}

bool CertificatePaper::draw(QPainter& painter, OwnTexts* ownTexts) const {
    painter.fillRect(QRectF(0, 0, kPageWidth, kPageHeight), Qt::white);
    painter.setPen(Qt::black);
    Pen pen(painter, ownTexts);
    drawHeading(pen);
    drawSerial(pen);
    pen.paragraph(content_.text, paperFont(48), 88, 96, 0);
    drawFields(pen);
    drawSignatures(pen);
    return drawCheckCode(pen);
}

bool CertificatePaper::printOn(QPaintDevice& device) const {
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    OwnTexts printed;
    OwnTexts* ownTexts = ownTextsFor(device, printed);
    if (ownTexts != nullptr) {
        ownTexts->beginPage();
    }
    // The smaller ratio keeps the whole page on the device and its proportions unchanged.
    const double scale = std::min(device.width() / kPageWidth, device.height() / kPageHeight);
    painter.scale(scale, scale);
    const bool drawn = draw(painter, ownTexts);
    // The order matters: end() completes the painting, even after a failed drawing, before
    // finishPrintedPdf() works on the output, and that step is skipped if either failed.
    return painter.end() && drawn && finishPrintedPdf(device, printed);
}

}  // namespace huji::certificates
