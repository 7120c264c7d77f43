#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>

class QPainter;

namespace huji::certificates {

// A QR code's modules, made by libqrencode: `width` × `width` squares, row by row, true for dark.
class QrCode {
  public:
    // Without modules when libqrencode cannot encode the text.
    explicit QrCode(const QByteArray& text);
    bool made() const { return width_ > 0; }
    int width() const { return width_; }
    bool dark(int row, int column) const { return modules_.at(qsizetype{row} * width_ + column); }
    // Draws the code, with its quiet zone of four modules, filling `square`.
    void draw(QPainter& painter, const QRectF& square) const;

  private:
    int width_ = 0;
    QList<bool> modules_;
};

}  // namespace huji::certificates
