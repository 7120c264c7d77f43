#include "store/sqlitefile.h"

#include <QFile>

namespace huji::store::sqlitefile {

namespace {

// SQLite's file change counter: a big-endian number in the file header that each write
// transaction raises while the register keeps the rollback journal.
constexpr qint64 kChangeCounterOffset = 24;
constexpr int kChangeCounterBytes = 4;

// The file header: SQLite's own words, then (at 16) the page size, 1 standing for 65536.
constexpr int kHeaderBytes = 100;
constexpr qint64 kPageSizeOffset = 16;
constexpr quint32 kSmallestPage = 512;
constexpr quint32 kLargestPage = 65536;
// A rollback journal's header: its own words, then (at 24) the page size of the file it belongs to.
constexpr int kJournalHeaderBytes = 28;
constexpr qint64 kJournalPageSizeOffset = 24;

QByteArray headerWords() {
    return QByteArray("SQLite format 3\0", 16);
}

QByteArray journalWords() {
    return QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
}

QByteArray leadingBytes(const QString& path, qint64 count) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
}

quint32 bigEndian(const QByteArray& bytes, qint64 offset, int count) {
    quint32 number = 0;
    for (int i = 0; i < count; ++i) {
        number = (number << 8U) | static_cast<unsigned char>(bytes.at(offset + i));
    }
    return number;
}

// The page size the header of a SQLite file gives; 0 when the bytes are no SQLite file's header.
quint32 pageSizeIn(const QByteArray& header) {
    if (header.size() < kHeaderBytes || !header.startsWith(headerWords())) {
        return 0;
    }
    const quint32 written = bigEndian(header, kPageSizeOffset, 2);
    const quint32 size = written == 1 ? kLargestPage : written;
    const bool powerOfTwo = (size & (size - 1)) == 0;
    return size >= kSmallestPage && size <= kLargestPage && powerOfTwo ? size : 0;
}

}  // namespace

QString journalOf(const QString& path) {
    return path + QStringLiteral("-journal");
}

quint32 pageSizeOf(const QString& path) {
    return pageSizeIn(leadingBytes(path, kHeaderBytes));
}

std::optional<quint32> changeCounterOf(const QString& path) {
    const QByteArray header = leadingBytes(path, kChangeCounterOffset + kChangeCounterBytes);
    if (header.size() != kChangeCounterOffset + kChangeCounterBytes) {
        return std::nullopt;
    }
    return bigEndian(header, kChangeCounterOffset, kChangeCounterBytes);
}

// Whether SQLite would play the journal into the register at the next write: a journal begun but cut
// off before its header was written (all zeros at first) or without a journal's words is not played,
// so it is no evidence against the register.
bool journalWouldBePlayed(const QString& journal) {
    const QByteArray header = leadingBytes(journal, kJournalHeaderBytes);
    return header.size() == kJournalHeaderBytes && header.startsWith(journalWords());
}

// Whether a journal SQLite would play holds pages of the register's size: one of another size would
// be played into the register as if it were its pages.
bool journalPagesFit(const QString& journal, quint32 pageSize) {
    return bigEndian(leadingBytes(journal, kJournalHeaderBytes), kJournalPageSizeOffset, 4) == pageSize;
}

// A journal holds each page as it was before the change, in parts: a header as long as a disk sector,
// then records of 4 bytes of page number, the page and 4 bytes of checksum; a change larger than the
// page cache adds parts. Its own file still holds every page the change has not written yet, and
// page 1, once written, has the journal's change counter or (written at the commit) the next one.
JournalOwner ownerOfJournal(const QString& location, const QString& journal, quint32 pageSize) {
    constexpr qint64 kJournalCountOffset = 8;
    constexpr qint64 kJournalSectorOffset = 20;
    constexpr quint32 kCountedByLength = 0xffffffffU;
    QFile journalFile(journal);
    QFile registerFile(location);
    if (!journalFile.open(QIODevice::ReadOnly) || !registerFile.open(QIODevice::ReadOnly)) {
        return JournalOwner::Unknown;
    }
    const qint64 recordBytes = 4 + static_cast<qint64>(pageSize) + 4;
    const qint64 sector = bigEndian(journalFile.read(kJournalHeaderBytes), kJournalSectorOffset, 4);
    if (sector <= 0) {
        return JournalOwner::Unknown;
    }
    bool allUnwritten = true;
    for (qint64 part = 0; journalFile.seek(part);) {
        const QByteArray header = journalFile.read(kJournalHeaderBytes);
        if (header.size() != kJournalHeaderBytes || !header.startsWith(journalWords())) {
            break;
        }
        const quint32 written = bigEndian(header, kJournalCountOffset, 4);
        const qint64 records =
            written == kCountedByLength ? (journalFile.size() - part - sector) / recordBytes : qint64{written};
        if (records == 0) {
            break;
        }
        for (qint64 n = 0; n < records && journalFile.seek(part + sector + n * recordBytes); ++n) {
            const QByteArray record = journalFile.read(recordBytes);
            if (record.size() != recordBytes) {
                break;
            }
            const quint32 page = bigEndian(record, 0, 4);
            const QByteArray before = record.mid(4, pageSize);
            registerFile.seek(static_cast<qint64>(page - 1) * pageSize);
            const QByteArray now = registerFile.read(pageSize);
            if (page == 1) {
                const quint32 counter = bigEndian(before, kChangeCounterOffset, kChangeCounterBytes);
                const quint32 counterNow = now.size() >= kHeaderBytes
                                               ? bigEndian(now, kChangeCounterOffset, kChangeCounterBytes)
                                               : counter + 2;
                return counterNow == counter || counterNow == counter + 1 ? JournalOwner::Own : JournalOwner::Foreign;
            }
            allUnwritten = allUnwritten && now == before;
        }
        // The next part begins at the next sector's start.
        const qint64 end = part + sector + records * recordBytes;
        part = (end + sector - 1) / sector * sector;
    }
    return allUnwritten ? JournalOwner::Own : JournalOwner::Unknown;
}

}  // namespace huji::store::sqlitefile

namespace huji::store {

bool isSqliteFile(const QString& path) {
    return sqlitefile::leadingBytes(path, sqlitefile::headerWords().size()) == sqlitefile::headerWords();
}

}  // namespace huji::store
