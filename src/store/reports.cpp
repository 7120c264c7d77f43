/*
 * Reads the change counter straight from the bytes of the register file, without a query, and
 * pairs it with the file's creation time. A file that can't be opened or is too short gives an
 * empty result from both functions.
 */
#include "store/reports.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "store/paths.h"

namespace huji::store {

namespace {
constexpr qint64 kChangeCounterOffset = 24;
constexpr int kChangeCounterBytes = 4;
}  // namespace

std::optional<unsigned> registerChangeStamp() {
    QFile file(registerPath());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(kChangeCounterOffset)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kChangeCounterBytes);
    if (bytes.size() != kChangeCounterBytes) {
        return std::nullopt;
    }
    unsigned stamp = 0;
    // The counter is stored high byte first: 0, 0, 1, 2 gives 258. The cast keeps bytes above 127
    // from being sign-extended.
    for (const char byte : bytes) {
        stamp = (stamp << 8U) | static_cast<unsigned char>(byte);
    }
    return stamp;
}

std::optional<RegisterStamp> registerStamp() {
    const std::optional<unsigned> counter = registerChangeStamp();
    if (!counter) {
        return std::nullopt;
    }
    const QDateTime created = QFileInfo(registerPath()).birthTime();
    return RegisterStamp{*counter, created.isValid() ? created.toMSecsSinceEpoch() : -1};
}

}  // namespace huji::store
