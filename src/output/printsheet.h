#pragma once

#include <QPageLayout>
#include <QWidget>

class QPaintDevice;
class QTransform;

namespace huji {
class OwnTexts;
}

namespace huji::output {

// A one-page sheet of registered data, shown as drawn and printed as drawn: its frames, captions
// and values, as vector lines and text on white paper.
class PrintSheet : public QWidget {
    Q_OBJECT

  public:
    // The part of the sheet that holds something: its frames and captions, without the empty rest
    // of the maximised window.
    QRect contentsArea() const;
    QPageLayout::Orientation orientation() const;
    // Draws the sheet on one page of a printer or PDF writer, scaled to fit and centred at the top,
    // its labels' own texts in a PDF's text layer (see OwnTexts); false when the device could not be
    // opened or a printed PDF file not completed.
    bool printOnOnePage(QPaintDevice& device);
    // What the sheet is of, for the operator log: "户口页" or "人口页", and the record's key.
    QString what() const { return what_; }
    QString record() const { return record_; }

  protected:
    PrintSheet(const QString& what, const QString& record) : what_(what), record_(record) {}
    // The sheet is disabled while its print dialog waits; it should still look, and print, as drawn.
    void keepColoursWhenDisabled();

  private:
    // The labels whose glyphs alone would not give their texts back, where `toDevice` puts them.
    void keepOwnTexts(OwnTexts& ownTexts, const QTransform& toDevice) const;

    QString what_;
    QString record_;
};

}  // namespace huji::output
