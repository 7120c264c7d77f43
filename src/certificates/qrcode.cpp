#include "certificates/qrcode.h"

#include <QPainter>
#include <memory>

#include <qrencode.h>

namespace huji::certificates {

namespace {
// Readers need this much light round the code to find it.
constexpr int kQuietZone = 4;
}  // namespace

QrCode::QrCode(const QByteArray& text) {
    // Level M survives a stamp's smudge over a corner; 8-bit mode keeps the text byte for byte.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) {
        return;
    }
    width_ = code->width;
    const qsizetype modules = qsizetype{width_} * width_;
    modules_.reserve(modules);
    for (qsizetype n = 0; n < modules; ++n) {
        modules_.append((code->data[n] & 1) != 0);
    }
}

void QrCode::draw(QPainter& painter, const QRectF& square) const {
    const double module = square.width() / (width_ + 2 * kQuietZone);
    painter.save();
    painter.fillRect(square, Qt::white);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int row = 0; row < width_; ++row) {
        for (int column = 0; column < width_; ++column) {
            if (dark(row, column)) {
                // A hair wider than a module, so that neighbours meet without a seam at any scale.
                painter.drawRect(QRectF(square.left() + (column + kQuietZone) * module,
                                        square.top() + (row + kQuietZone) * module, module * 1.02, module * 1.02));
            }
        }
    }
    painter.restore();
}

}  // namespace huji::certificates
