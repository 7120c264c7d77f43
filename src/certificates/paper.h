#pragma once

#include <QByteArray>
#include <QFont>
#include <QPointF>
#include <QString>

#include "store/certificates.h"

class QPaintDevice;
class QPainter;

namespace huji {
class OwnTexts;
}

namespace huji::certificates {

// What a certificate's paper says. Without a serial it is the preview before making: the serial,
// the check code and the QR code are marked as still to come.
struct PaperContent {
    QString office;
    QString title;
    QString text;
    store::certificates::CertifiedFields fields;
    QString serial;
    QString checkCode;
    // The day it was made out, "2027年1月1日".
    QString madeOutOn;
};

// What the QR code holds: "HUJI-CERT:<serial>:<check code>".
QByteArray checkCodeText(const QString& serial, const QString& checkCode);
// "2027年1月1日" from a time as certificates keep it (yyyy-MM-dd HH:mm:ss).
QString dayMadeOut(const QString& issuedAt);

// A certificate on one A4 page, portrait.
class CertificatePaper {
  public:
    explicit CertificatePaper(PaperContent content) : content_(std::move(content)) {}

    // The page in the units draw() uses: tenths of a millimetre.
    static constexpr double kPageWidth = 2100;
    static constexpr double kPageHeight = 2970;

    // Draws the page on a painter whose units are tenths of a millimetre from the paper's top left
    // corner; each text whose glyphs would not give it back is kept in `ownTexts` when given. False
    // when the QR code could not be made: such a page must not be given out.
    bool draw(QPainter& painter, OwnTexts* ownTexts) const;
    // Prints the page on a printer or PDF writer whose page is A4 with no margins of its own, its
    // texts in a PDF's text layer; false when the device could not be opened, the page not drawn
    // whole or a printed PDF file not completed.
    bool printOn(QPaintDevice& device) const;

  private:
    class Pen;
    void drawHeading(Pen& pen) const;
    void drawSerial(Pen& pen) const;
    void drawFields(Pen& pen) const;
    void drawSignatures(Pen& pen) const;
    bool drawCheckCode(Pen& pen) const;

    PaperContent content_;
};

}  // namespace huji::certificates
