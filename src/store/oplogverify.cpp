#include <sodium.h>
#include <sqlite3.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>
#include <array>
#include <charconv>
#include <iterator>
#include <memory>
#include <string>

#include "store/backend.h"
#include "store/errors.h"
#include "store/oplog.h"
#include "store/oplogrows.h"
#include "store/schema.h"
#include "store/sqlitebackend.h"

// The walk over the whole chain that tells whether the log is as it was written.
namespace huji::store::oplog {

namespace {

Verdict verdict(Verdict::Outcome outcome, qint64 rows, qint64 sequence, const QString& message) {
    return {outcome, rows, sequence, message};
}

// The columns the chain hashes after 序号, in its order: 时间 … 详情.
constexpr int kChainFields = 8;

// One row of the log as the chain sees it, in UTF-8: a walk over every row reads them without
// making strings of them, which would cost more than the hashing.
struct ChainRow {
    bool hasSequence = false;
    qint64 sequence = 0;
    std::array<QByteArrayView, kChainFields> fields;
    QByteArrayView hash;
};

// The log's rows in the order they were written, with the row key last, read one at a time.
class ChainRows {
  public:
    ChainRows() = default;
    ChainRows(const ChainRows&) = delete;
    ChainRows& operator=(const ChainRows&) = delete;
    virtual ~ChainRows() = default;
    // False after the last row. Throws StoreError.
    virtual bool next(ChainRow& row) = 0;
    // The current row's 序号 as stored, for a message about a row that is not the chain's.
    virtual QString storedSequence() const = 0;
};

QString orderedRows(Connection& db) {
    return QStringLiteral("%1 ORDER BY %2").arg(selectRows(db), db.backend().rowKey());
}

// Through SQLite's own handle: its text is the stored UTF-8 itself.
class SqliteChainRows final : public ChainRows {
  public:
    explicit SqliteChainRows(Connection& db) : db_(db) {
        const QByteArray statement = orderedRows(db).toUtf8();
        const int prepared = sqlite3_prepare_v2(static_cast<sqlite3*>(db.driverHandle()), statement.constData(),
                                                static_cast<int>(statement.size()), &rows_, nullptr);
        if (prepared != SQLITE_OK) {
            fail(prepared);
        }
    }
    ~SqliteChainRows() override { sqlite3_finalize(rows_); }

    bool next(ChainRow& row) override {
        const int stepped = sqlite3_step(rows_);
        if (stepped == SQLITE_DONE) {
            return false;
        }
        if (stepped != SQLITE_ROW) {
            fail(stepped);
        }
        row.hasSequence = sqlite3_column_type(rows_, 0) != SQLITE_NULL;
        row.sequence = sqlite3_column_int64(rows_, 0);
        for (int field = 0; field < kChainFields; ++field) {
            row.fields[field] = text(field + 1);
        }
        row.hash = text(kChainFields + 1);
        return true;
    }

    QString storedSequence() const override { return QString::fromUtf8(text(0)); }

  private:
    QByteArrayView text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(rows_, column));
        return {bytes, sqlite3_column_bytes(rows_, column)};
    }

    [[noreturn]] void fail(int code) const {
        const QSqlError error = sqliteErrorOf(code);
        const QString reason = db_.backend().reasonOf(error);
        throw StoreError(QStringLiteral("读取户籍数据库失败：%1").arg(reason),
                         db_.backend().isBusy(error) ? StoreError::Kind::Busy : StoreError::Kind::Failed);
    }

    Connection& db_;
    sqlite3_stmt* rows_ = nullptr;
};

// Through Qt's driver, for every other engine.
class QueryChainRows final : public ChainRows {
  public:
    explicit QueryChainRows(Connection& db) : rows_(db.run(orderedRows(db))) {}

    bool next(ChainRow& row) override {
        if (!rows_.next()) {
            return false;
        }
        row.hasSequence = !rows_.isNull(0);
        row.sequence = rows_.value(0).toLongLong();
        for (int field = 0; field < kChainFields; ++field) {
            text_[field] = rows_.value(field + 1).toString().toUtf8();
            row.fields[field] = text_[field];
        }
        text_[kChainFields] = rows_.value(kChainFields + 1).toString().toUtf8();
        row.hash = text_[kChainFields];
        return true;
    }

    QString storedSequence() const override { return rows_.value(0).toString(); }

  private:
    QSqlQuery rows_;
    std::array<QByteArray, kChainFields + 1> text_;
};

std::unique_ptr<ChainRows> chainRows(Connection& db) {
    if (db.backend().driverName() == QLatin1String("QSQLITE")) {
        return std::make_unique<SqliteChainRows>(db);
    }
    return std::make_unique<QueryChainRows>(db);
}

QString describe(const ChainRow& row) {
    return QStringLiteral("%1，%2，%3")
        .arg(QString::fromUtf8(row.fields[0]), QString::fromUtf8(row.fields[2]), QString::fromUtf8(row.fields[4]));
}

void appendField(std::string& bytes, QByteArrayView field) {
    char length[4];
    qToBigEndian(static_cast<quint32>(field.size()), length);
    bytes.append(length, sizeof length);
    bytes.append(field.data(), static_cast<std::size_t>(field.size()));
}

// Works through the chain row by row, as chainHash hashes a row when it is written.
class ChainWalk {
  public:
    ChainWalk() { input_.reserve(4096); }

    // The verdict the row gives, or none while the chain holds.
    std::optional<Verdict> judge(const ChainRow& row, const ChainRows& rows) {
        const qint64 count = expected_ - 1;
        if (!row.hasSequence || row.sequence < expected_) {
            return verdict(Verdict::Outcome::Inserted, count, row.sequence,
                           QStringLiteral("操作日志中有插入的记录：序号 %1（%2）不属于哈希链。")
                               .arg(rows.storedSequence(), describe(row)));
        }
        if (row.sequence > expected_) {
            const QString missing = row.sequence == expected_ + 1
                                        ? QStringLiteral("第 %1 条记录").arg(expected_)
                                        : QStringLiteral("第 %1 至 %2 条记录").arg(expected_).arg(row.sequence - 1);
            return verdict(Verdict::Outcome::Removed, count, expected_,
                           QStringLiteral("操作日志有记录被删除：%1不见了。").arg(missing));
        }
        if (!holdsItsHash(row)) {
            return verdict(Verdict::Outcome::Altered, count, row.sequence,
                           QStringLiteral("操作日志被改动过：第 %1 条记录（%2）与哈希链不符。")
                               .arg(row.sequence)
                               .arg(describe(row)));
        }
        ++expected_;
        return std::nullopt;
    }

    qint64 rows() const { return expected_ - 1; }

  private:
    // The previous row's hash and this row's content, hashed in one call; on a match the hash is the
    // next row's previous one.
    bool holdsItsHash(const ChainRow& row) {
        input_.resize(previousBytes_);
        char number[24];
        const auto written = std::to_chars(std::begin(number), std::end(number), row.sequence);
        appendField(input_, QByteArrayView(number, written.ptr - number));
        for (QByteArrayView field : row.fields) {
            appendField(input_, field);
        }
        unsigned char hash[kHashBytes];
        crypto_generichash(hash, kHashBytes, reinterpret_cast<const unsigned char*>(input_.data()),
                           static_cast<unsigned long long>(input_.size()), nullptr, 0);
        // Lower-case hex, as the row was written.
        constexpr qsizetype kHexDigits = 2 * qsizetype{kHashBytes};
        char hex[kHexDigits + 1];
        sodium_bin2hex(hex, sizeof hex, hash, kHashBytes);
        if (row.hash != QByteArrayView(hex, kHexDigits)) {
            return false;
        }
        input_.assign(reinterpret_cast<const char*>(hash), kHashBytes);
        previousBytes_ = kHashBytes;
        return true;
    }

    qint64 expected_ = 1;
    // The previous row's hash, then this row's content.
    std::string input_;
    std::size_t previousBytes_ = 0;
};

}  // namespace

Verdict verify(Connection& db, const RowSeen& eachRow) {
    if (!hasOperatorLog(db)) {
        return verdict(Verdict::Outcome::Missing, 0, 0, QStringLiteral("户籍数据库中还没有操作日志。"));
    }
    const std::unique_ptr<ChainRows> rows = chainRows(db);
    ChainWalk walk;
    std::optional<Verdict> found;
    ChainRow row;
    while (rows->next(row)) {
        if (eachRow) {
            eachRow(row.sequence, row.hash);
        }
        if (!found) {
            found = walk.judge(row, *rows);
        } else if (!eachRow) {
            break;
        }
    }
    if (found) {
        return *found;
    }
    return verdict(Verdict::Outcome::Intact, walk.rows(), 0,
                   QStringLiteral("操作日志完好：共 %1 条记录，哈希链没有断开。").arg(walk.rows()));
}

}  // namespace huji::store::oplog
