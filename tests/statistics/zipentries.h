/*
 * Unpacks a whole zip archive in memory: it finds the end record from the back of the file, walks
 * the central directory that record points to, and copies or inflates the bytes behind each
 * entry's local header.
 */
#pragma once

#include <zlib.h>

#include <QFile>
#include <QMap>
#include <QtEndian>

namespace huji::test {

// The files inside a zip archive (an .xlsx workbook is one), by name; empty when the file is not
// a zip archive or an entry cannot be unpacked.
inline QMap<QString, QByteArray> zipEntries(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray zip = file.readAll();
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // The end record has 22 fixed bytes, with the entry count at offset 10 and the directory's
    // offset at 16.
    if (end < 0 || end + 22 > zip.size()) {
        return {};
    }
    QMap<QString, QByteArray> entries;
    qsizetype at = u32(end + 16);
    for (int entry = 0; entry < u16(end + 10); ++entry) {
        if (at + 46 > zip.size() || u32(at) != 0x02014b50) {
            return {};
        }
        const quint16 method = u16(at + 10);
        const quint32 packed = u32(at + 20);
        const quint32 size = u32(at + 24);
        const quint16 nameLength = u16(at + 28);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        const qsizetype local = u32(at + 42);
        // The local header states its own name and extra lengths, so they are read again here: a
        // header at 0 with a 5-byte name and no extra puts the data at 35.
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
        QByteArray content(static_cast<qsizetype>(size), '\0');
        if (method == 0) {
            content = zip.mid(data, packed);
        } else {
            z_stream stream{};
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
            stream.avail_in = packed;
            stream.next_out = reinterpret_cast<Bytef*>(content.data());
            stream.avail_out = size;
            // Negative window bits select raw deflate, since zip entries carry no zlib header.
            if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
                return {};
            }
            const int result = inflate(&stream, Z_FINISH);
            inflateEnd(&stream);
            // The buffer has exactly the declared size, so one call must reach the stream's end.
            if (result != Z_STREAM_END) {
                return {};
            }
        }
        entries.insert(name, content);
    }
    return entries;
}

}  // namespace huji::test
