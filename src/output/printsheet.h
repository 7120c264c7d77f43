#pragma once

#include <QPixmap>
#include <QWidget>

class QPaintDevice;

namespace huji::output {

// A one-page sheet of registered data, shown as drawn and printed as an image of itself.
class PrintSheet : public QWidget {
    Q_OBJECT

  public:
    // The sheet's client area with every frame, caption and value, as the operator sees it.
    QPixmap image();

  protected:
    PrintSheet() = default;
    // The sheet is disabled while its print dialog waits; it should still look, and print, as drawn.
    void keepColoursWhenDisabled();
};

// Paints an image on one page of a printer or PDF writer, scaled to fit and centred at the top;
// false when the device could not be opened.
bool printImageOnOnePage(const QPixmap& image, QPaintDevice& device);

}  // namespace huji::output
