// The statements' parts that narrow and order a register table model's rows: the find box's
// condition, the moved-out filter and the order of a column, Chinese text by pinyin.
#include "store/backend.h"
#include "store/collation.h"
#include "store/connection.h"
#include "store/dataenvironment.h"
#include "store/pgcatalogue.h"
#include "store/pgprogramcode.h"

namespace huji::store {

namespace {
// Columns a typed text matches at their beginning (their indexes find the rows), and the column it
// matches anywhere in.
const QStringList kPrefixColumns = {QStringLiteral("户号"), QStringLiteral("姓名"), QStringLiteral("户主姓名"),
                                    QStringLiteral("身份证号"), QStringLiteral("用户名")};
const QString kAddressColumn = QStringLiteral("住址");
// Numbers and dates are ordered as written; every other column holds Chinese text.
const QStringList kColumnsOrderedAsWritten = {QStringLiteral("户号"),     QStringLiteral("身份证号"),
                                              QStringLiteral("出生日期"), QStringLiteral("登记日期"),
                                              QStringLiteral("迁入日期"), QStringLiteral("迁出日期")};
// What a server's initials leave out of a name: all but Han characters, Latin letters and digits.
const QString kNeitherHanNorLetters =
    QStringLiteral("[^0-9A-Za-z\\u3400-\\u9fff\\uf900-\\ufaff\\U00020000-\\U000323af]");
// The server's ICU collation for Chinese, which orders by pinyin: written as the program's indexes are.
QString serverPinyin(const QString& expression) {
    return QStringLiteral("(%1::text COLLATE pg_catalog.\"%2\")").arg(expression, pg::pinyinCollation());
}

// Everything after the prefix sorts below the prefix followed by the last code point, so one index range
// holds exactly the texts that begin with it, whatever characters it holds.
QString afterEveryContinuation(const QString& prefix) {
    return prefix + QString::fromUcs4(U"\U0010FFFF");
}

// A LIKE pattern of a text that is to match as typed, anywhere.
QString containsPattern(QString text) {
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + text + QLatin1Char('%');
}
}  // namespace

PinyinKeys RegisterTableModel::pinyinKeys(Connection& db) const {
    if (!pinyinKeys_) {
        pinyinKeys_ = pinyinKeysOf(db);
    }
    return *pinyinKeys_;
}

bool RegisterTableModel::serverOrdersByPinyin(Connection& db) const {
    if (!serverPinyin_) {
        serverPinyin_ = pg::hasPinyinCollation(db);
    }
    return *serverPinyin_;
}

QString RegisterTableModel::rowKeyOf(Connection& db) const {
    return tableName(table_) + QLatin1Char('.') + db.backend().rowKey();
}

QString RegisterTableModel::viewCondition(Connection& db, QVariantList& values) const {
    QStringList conditions;
    if (!view_.find.isEmpty()) {
        conditions << findCondition(db, values);
    }
    if (movedOutColumn_ >= 0 && view_.movedOut == MovedOutRows::MovedOut) {
        conditions << QStringLiteral("%1 = ?").arg(columns_[movedOutColumn_]);
        values << kMovedOutValue;
    } else if (movedOutColumn_ >= 0 && view_.movedOut == MovedOutRows::Staying) {
        conditions << QStringLiteral("(%1 IS NULL OR %1 <> ?)").arg(columns_[movedOutColumn_]);
        values << kMovedOutValue;
    }
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

QString RegisterTableModel::findCondition(Connection& db, QVariantList& values) const {
    QStringList matches;
    const bool initials = pinyin::canBeInitials(view_.find);
    for (const QString& column : columns_) {
        if (kPrefixColumns.contains(column)) {
            matches << QStringLiteral("(%1 >= ? AND %1 < ?)").arg(column);
            values << view_.find << afterEveryContinuation(view_.find);
        } else if (column == kAddressColumn) {
            matches << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(column);
            values << containsPattern(view_.find);
        }
        if (initials && !pinyinKeyTable(table_, column).isEmpty()) {
            matches << initialsCondition(db, column, values);
        }
    }
    // A person lives at the household's address: its households are found as the household list finds them.
    if (table_ == RegisterTable::Persons && columns_.contains(QStringLiteral("户号"))) {
        matches << QStringLiteral("户号 IN (SELECT 户号 FROM 户口表 WHERE 住址 LIKE ? ESCAPE '\\')");
        values << containsPattern(view_.find);
    }
    // A table without a column to look in has no row that matches.
    return matches.isEmpty() ? QStringLiteral("0 = 1")
                             : QLatin1Char('(') + matches.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString RegisterTableModel::initialsCondition(Connection& db, const QString& column, QVariantList& values) const {
    if (db.backend().isServer() && !serverOrdersByPinyin(db)) {
        // Without the collation the server cannot tell a character's pinyin.
        return QStringLiteral("0 = 1");
    }
    if (db.backend().isServer()) {
        // Each character in the range of its letter; the first by the index of the names in pinyin order,
        // the others counted, as in a file's initials, among the name's Han characters, letters and digits.
        QStringList letters;
        for (qsizetype at = 0; at < view_.find.size(); ++at) {
            const pinyin::LetterRange range = pinyin::letterRange(view_.find.at(at));
            if (at == 0) {
                letters << QStringLiteral("%1 >= ? AND %1 < ?").arg(serverPinyin(column));
                values << range.from << range.below;
                continue;
            }
            const QString character =
                QStringLiteral("substr(regexp_replace(%1::text, ?, '', 'g'), %2, 1)").arg(column).arg(at + 1);
            letters << QStringLiteral("%1 >= ? AND %1 < ?").arg(serverPinyin(character));
            values << kNeitherHanNorLetters << range.from << kNeitherHanNorLetters << range.below;
        }
        return QLatin1Char('(') + letters.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    const QString typed = view_.find.toLower();
    values << typed << afterEveryContinuation(typed);
    if (pinyinKeys(db) == PinyinKeys::None) {
        return QStringLiteral("(huji_pinyin_initials(%1) >= ? AND huji_pinyin_initials(%1) < ?)").arg(column);
    }
    return QStringLiteral("%1 IN (SELECT 序 FROM %2 WHERE 首字母 >= ? AND 首字母 < ?)")
        .arg(rowKeyOf(db), pinyinKeyTable(table_, column));
}

QString RegisterTableModel::viewOrder(Connection& db, QString& source) const {
    const QString direction = view_.descending ? QStringLiteral(" DESC") : QString();
    const QString rowKey = rowKeyOf(db);
    source = tableName(table_);
    if (view_.sortColumn < 0) {
        return QStringLiteral(" ORDER BY ") + rowKey + direction;
    }
    // Rows of equal value keep the order they were written in, so each page starts where the last ended.
    const QString column = columns_[view_.sortColumn];
    QString ordered = column;
    if (kColumnsOrderedAsWritten.contains(column)) {
        // Numbers and dates as written, by their own indexes where they have one.
    } else if (db.backend().isServer()) {
        // A server built without ICU orders as the database compares.
        ordered = serverOrdersByPinyin(db) ? serverPinyin(column) : column;
    } else if (const QString keys = pinyinKeyTable(table_, column);
               !keys.isEmpty() && pinyinKeys(db) == PinyinKeys::Current) {
        // The keys' own index holds them in order, each with its row's key.
        source = QStringLiteral("%1 JOIN %2 ON %2.序 = %3").arg(tableName(table_), keys, rowKey);
        return QStringLiteral(" ORDER BY %1.键%2, %1.序%2").arg(keys, direction);
    } else {
        ordered = QStringLiteral("huji_pinyin_key(%1)").arg(column);
    }
    return QStringLiteral(" ORDER BY %1%2, %3%2").arg(ordered, direction, rowKey);
}

}  // namespace huji::store
