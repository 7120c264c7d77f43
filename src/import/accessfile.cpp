/*
 * Reads the user tables of an Access database through mdbtools and turns their stored values into
 * text. readAccessFile opens the file and its catalog, then hands each user table to a
 * TableReader, which lists the columns and fetches the rows one after another. A cell is decoded
 * at the place in the handle's page buffer where the current row lies, so it must be read before
 * the next row is fetched; memo texts may lead on to further pages. A file, table or long text
 * that cannot be read throws ImportError, and no partial list is returned.
 */
#include "import/accessfile.h"

#include <mdbtools.h>
#include <QDate>
#include <QFileInfo>
#include <QStringDecoder>
#include <charconv>
#include <cmath>
#include <memory>

namespace huji::import {

namespace {

// Bytes before the text of an inline memo. The first four hold length and flags, the next four the
// place where a text kept outside the row begins.
constexpr int kMemoHeader = 12;
// memo() tests the flags in this order: inline first, then single page. With neither set, the top
// byte must be zero and the low 24 bits are the length.
constexpr quint32 kMemoInline = 0x80000000U;
constexpr quint32 kMemoSinglePage = 0x40000000U;
constexpr quint32 kMemoFlags = 0xff000000U;
constexpr int kBoolBuffer = 16;

// Run by unique_ptr for a non-null handle only, also when an ImportError unwinds.
struct HandleCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableFreer {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
struct GFreer {
    void operator()(char* text) const { g_free(text); }
};

// Takes ownership of a string that mdbtools allocated with GLib, which must go back through
// g_free. A null gives the empty text.
QString takeText(char* text) {
    const std::unique_ptr<char, GFreer> owned(text);
    return owned ? QString::fromUtf8(owned.get()) : QString();
}

const unsigned char* bytesAt(const void* buffer, int offset) {
    return static_cast<const unsigned char*>(buffer) + offset;
}

// Jet 4 and later keep text as UTF-16LE, or "compressed": after FF FE, bytes of the Latin-1 range
// one each, a zero byte switching to two-byte units and back.
QString fromJet4(const unsigned char* bytes, qsizetype size) {
    // The bytes FF FE 41 00 2D 4E 00 42 give A, U+4E2D and B: the first zero turns to two-byte
    // units, the second turns back.
    std::u16string units;
    if (size >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe) {
        bool compressed = true;
        for (qsizetype i = 2; i < size;) {
            if (bytes[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                units.push_back(bytes[i]);
                ++i;
            } else if (i + 1 < size) {
                units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
                i += 2;
            } else {
                // A lone last byte cannot form a unit and is dropped, as the plain branch below
                // drops it too.
                break;
            }
        }
    } else {
        for (qsizetype i = 0; i + 1 < size; i += 2) {
            units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
        }
    }
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

// Reads one table, once. It owns neither pointer, so the handle and the table definition must
// outlive it.
class TableReader {
  public:
    TableReader(MdbHandle* mdb, MdbTableDef* table) : mdb_(mdb), table_(table) {
        // Only Jet 3 texts use this codec. Code page 936 gives windows-936; a file that records
        // none (0) is taken as windows-1252.
        const QByteArray codePage =
            mdb->f->code_page != 0 ? "windows-" + QByteArray::number(mdb->f->code_page) : QByteArray("windows-1252");
        jet3Codec_ = codePage;
    }

    SourceTable read() {
        SourceTable source;
        source.name = QString::fromUtf8(table_->name);
        // Fills table_->columns, which the loops below index, so it has to come first.
        mdb_read_columns(table_);
        const unsigned columns = table_->num_cols;
        // Sized once, before any binding: mdbtools keeps the addresses of these buffers and writes
        // to them at each fetch, so the vector must not be resized until the last row is read.
        bools_.assign(columns, {});
        for (unsigned i = 0; i < columns; ++i) {
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, i));
            source.columns << QString::fromUtf8(column->name);
            source.unreadable << unreadableReason(column->col_type);
            // Booleans are told through a bound buffer only.
            if (column->col_type == MDB_BOOL) {
                // mdbtools counts bound columns from 1, hence i + 1.
                mdb_bind_column(table_, static_cast<int>(i + 1), bools_[i].data(), nullptr);
            }
        }
        mdb_rewind_table(table_);
        while (mdb_fetch_row(table_) != 0) {
            QStringList row;
            for (unsigned i = 0; i < columns; ++i) {
                // An unreadable column still gives an empty cell, which keeps each row as long as
                // the column list.
                row << cell(static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, i)));
            }
            source.rows << row;
        }
        return source;
    }

  private:
    // An empty reason means the column can be read. read() records the reason per column, and
    // cell() leaves the cells empty where there is one. A type added to the readable list needs
    // its own case in cell() too, or its values come out empty.
    static QString unreadableReason(int type) {
        switch (type) {
            case MDB_BOOL:
            case MDB_BYTE:
            case MDB_INT:
            case MDB_LONGINT:
            case MDB_MONEY:
            case MDB_FLOAT:
            case MDB_DOUBLE:
            case MDB_DATETIME:
            case MDB_TEXT:
            case MDB_MEMO:
            case MDB_REPID:
            case MDB_NUMERIC:
                return {};
            case MDB_OLE:
                return QStringLiteral("OLE 对象（图片等）不能导入");
            case MDB_BINARY:
                return QStringLiteral("二进制数据不能导入");
            case MDB_COMPLEX:
                return QStringLiteral("附件或多值字段不能导入");
            default:
                return QStringLiteral("未知类型（%1）的列不能导入").arg(type);
        }
    }

    QString text(const unsigned char* bytes, qsizetype size) const {
        if (mdb_->f->jet_version == MDB_VER_JET3) {
            QStringDecoder decoder(jet3Codec_.constData());
            // Qt may not know the named code page; Latin-1 then still gives one character per
            // byte.
            if (!decoder.isValid()) {
                decoder = QStringDecoder(QStringDecoder::Latin1);
            }
            return decoder.decode(QByteArrayView(bytes, size));
        }
        return fromJet4(bytes, size);
    }

    // A memo's text lies in the row, on one page of long values, or on a chain of them.
    QString memo(int start, int size) const {
        // Too short even for the header, so the memo counts as empty.
        if (size < kMemoHeader) {
            return {};
        }
        const quint32 header = static_cast<quint32>(mdb_get_int32(mdb_->pg_buf, start));
        if ((header & kMemoInline) != 0) {
            return text(bytesAt(mdb_->pg_buf, start + kMemoHeader), size - kMemoHeader);
        }
        int pageRow = static_cast<int>(mdb_get_int32(mdb_->pg_buf, start + 4));
        QByteArray stored;
        if ((header & kMemoSinglePage) != 0) {
            // A single piece carries no link at its start, so nothing is skipped.
            appendLongValue(pageRow, 0, stored);
            return text(reinterpret_cast<const unsigned char*>(stored.constData()), stored.size());
        }
        // Both known flags are clear here, so a bit left in the top byte means a form this reader
        // does not know. Past this check the header is the plain length.
        if ((header & kMemoFlags) != 0) {
            throw ImportError(QStringLiteral("表 %1 中有无法识别的长文本，文件可能已损坏").arg(table_->name));
        }
        const qsizetype length = header & ~kMemoFlags;
        // Each piece begins with a four-byte link to the next, and link 0 ends the chain. With
        // length 5000 and pieces holding 4000 and 1000 bytes of text, the loop runs twice. Bytes
        // beyond the length are cut off below; a chain that ends early gives the text collected so
        // far.
        while (pageRow != 0 && stored.size() < length) {
            pageRow = appendLongValue(pageRow, 4, stored);
        }
        return text(reinterpret_cast<const unsigned char*>(stored.constData()), std::min(stored.size(), length));
    }

    // Appends one stored piece of a long value, after `skip` bytes of its own link; returns the link.
    int appendLongValue(int pageRow, int skip, QByteArray& stored) const {
        void* page = nullptr;
        int offset = 0;
        size_t length = 0;
        // The length check ensures that the link can be read and that the count appended below is
        // not negative.
        if (mdb_find_pg_row(mdb_, pageRow, &page, &offset, &length) != 0 || length < static_cast<size_t>(skip)) {
            throw ImportError(QStringLiteral("表 %1 中的长文本读不出来，文件可能已损坏").arg(table_->name));
        }
        stored.append(reinterpret_cast<const char*>(bytesAt(page, offset + skip)),
                      static_cast<qsizetype>(length) - skip);
        return skip == 0 ? 0 : static_cast<int>(mdb_get_int32(page, offset));
    }

    // Gives the fewest digits that read back as the same value of the same type. A float must not
    // be widened first: 0.1 stored as a float gives 0.1, but as a double it would give
    // 0.10000000149011612. The buffer holds any float or double in this form.
    template <typename Number>
    static QString shortest(Number value) {
        char digits[64];
        const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), value);
        return error == std::errc() ? QString::fromLatin1(digits, end - digits) : QString();
    }

    // Days since 1899-12-30; the fraction is the time of day, counted forward also before that day.
    static QString dateTime(double stored) {
        // trunc cuts towards zero, so the day keeps its sign and the fraction is used without one:
        // 2.5 is 1900-01-01 12:00:00 and -1.25 is 1899-12-29 06:00:00.
        double whole = std::trunc(stored);
        // Rounded because most times are not exact in binary: 08:00 is a third of a day, and
        // cutting could show it as 07:59:59.
        qint64 seconds = std::llround(std::fabs(stored - whole) * 86400.0);
        constexpr qint64 kDay = 86400;
        if (seconds >= kDay) {
            seconds -= kDay;
            whole += stored < 0 ? -1 : 1;
        }
        const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
        return QStringLiteral("%1 %2:%3:%4")
            .arg(date.toString(QStringLiteral("yyyy-MM-dd")))
            .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }

    QString cell(MdbColumn* column) const {
        if (column->col_type == MDB_BOOL) {
            // The null bit is the value: set means false.
            return column->cur_value_len != 0 ? QStringLiteral("0") : QStringLiteral("1");
        }
        const int start = column->cur_value_start;
        const int size = column->cur_value_len;
        // A null arrives with length 0, so a null and an empty text both become the empty text.
        if (size == 0 || !unreadableReason(column->col_type).isEmpty()) {
            return {};
        }
        const void* page = mdb_->pg_buf;
        switch (column->col_type) {
            case MDB_BYTE:
                return QString::number(mdb_get_byte(mdb_->pg_buf, start));
            case MDB_INT:
                // The cast restores the sign: stored FFFF is read as 65535 and becomes -1.
                return QString::number(static_cast<qint16>(mdb_get_int16(mdb_->pg_buf, start)));
            case MDB_LONGINT:
                return QString::number(static_cast<qint32>(mdb_get_int32(mdb_->pg_buf, start)));
            case MDB_FLOAT:
                return shortest(mdb_get_single(mdb_->pg_buf, start));
            case MDB_DOUBLE:
                return shortest(mdb_get_double(mdb_->pg_buf, start));
            case MDB_DATETIME:
                return dateTime(mdb_get_double(mdb_->pg_buf, start));
            case MDB_MONEY:
                return takeText(mdb_money_to_string(mdb_, start));
            case MDB_NUMERIC:
                return takeText(mdb_numeric_to_string(mdb_, start, column->col_scale, column->col_prec));
            case MDB_REPID:
                return takeText(mdb_uuid_to_string(mdb_->pg_buf, start));
            case MDB_TEXT:
                return text(bytesAt(page, start), size);
            case MDB_MEMO:
                return memo(start, size);
            default:
                return {};
        }
    }

    MdbHandle* mdb_;
    MdbTableDef* table_;
    QByteArray jet3Codec_;
    std::vector<std::array<char, kBoolBuffer>> bools_;
};

}  // namespace

QList<SourceTable> readAccessFile(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        throw ImportError(QStringLiteral("文件 %1 不存在或不能读取").arg(file.fileName()));
    }
    // Declared outside the loop, so that each table definition is freed while its handle is still
    // open.
    const std::unique_ptr<MdbHandle, HandleCloser> mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb || mdb_read_catalog(mdb.get(), MDB_TABLE) == nullptr) {
        throw ImportError(QStringLiteral("文件 %1 不是 Access 数据库（.mdb/.accdb），或已损坏").arg(file.fileName()));
    }
    QList<SourceTable> tables;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        // Passes over the system tables that Access keeps for itself.
        if (entry->object_type != MDB_TABLE || mdb_is_user_table(entry) == 0) {
            continue;
        }
        const std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table(entry));
        if (!table) {
            throw ImportError(QStringLiteral("文件 %1 中的表 %2 读不出来，文件可能已损坏")
                                  .arg(file.fileName(), QString::fromUtf8(entry->object_name)));
        }
        tables << TableReader(mdb.get(), table.get()).read();
    }
    return tables;
}

}  // namespace huji::import
