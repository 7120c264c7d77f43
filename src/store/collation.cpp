#include "store/collation.h"

#include <QCollator>
#include <QCryptographicHash>
#include <QLocale>
#include <algorithm>
#include <new>
#include <string_view>
#include <vector>

#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>

namespace huji::store::pinyin {

namespace {

struct CodeRange {
    char32_t first;
    char32_t last;
};
// Han characters of the basic plane and the supplementary ideographic planes (the rare characters of
// names are there).
constexpr CodeRange kHanRanges[] = {{0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0x20000, 0x323AF}};
// What else a name or an address may hold: Latin letters and digits, punctuation, the Chinese symbols,
// kana and bopomofo, full-width forms.
constexpr CodeRange kOtherRanges[] = {
    {0x20, 0x7E}, {0xA0, 0x24F}, {0x2000, 0x206F}, {0x3000, 0x312F}, {0xFF00, 0xFFEF}};
constexpr char32_t kTableEnd = 0x323B0;
constexpr quint32 kNotRanked = 0xFFFFFFFFU;
// Characters outside the table follow every character in it, by code point; three bytes hold both.
constexpr quint32 kUnrankedBase = 0x200000;
constexpr int kKeyBytes = 3;
// No pinyin begins with i, u or v.
constexpr char kLetters[] = "ABCDEFGHJKLMNOPQRSTWXYZ";
// ICU's Chinese collation marks where the characters of each pinyin letter begin with U+FDD0 and the
// letter; Latin letters follow every Han character.
constexpr char16_t kLetterMark = 0xFDD0;
const QString kAfterTheLastLetter = QStringLiteral("a");

QCollator chineseCollator() {
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

QString letterMark(char letter) {
    return QString(QChar(kLetterMark)) + QLatin1Char(letter);
}

bool isHan(char32_t code) {
    return std::any_of(std::begin(kHanRanges), std::end(kHanRanges),
                       [code](const CodeRange& range) { return code >= range.first && code <= range.last; });
}

// Each character's place in the collation's order (characters it holds equal share a place), and for Han
// characters the letter their pinyin begins with. Made once, by sorting every character of the table.
class CharacterOrder {
  public:
    CharacterOrder() : ranks_(kTableEnd, kNotRanked), initials_(kTableEnd, 0) {
        struct Entry {
            QCollatorSortKey key;
            char32_t code;
            char letter;
        };
        const QCollator collator = chineseCollator();
        std::vector<Entry> entries;
        // The empty text first: characters the collation ignores take its place and are left out of keys.
        entries.push_back({collator.sortKey(QString()), 0, 0});
        const auto addCharacters = [&](const auto& ranges) {
            for (const CodeRange& range : ranges) {
                for (char32_t code = range.first; code <= range.last; ++code) {
                    entries.push_back({collator.sortKey(QString::fromUcs4(&code, 1)), code, 0});
                }
            }
        };
        addCharacters(kHanRanges);
        addCharacters(kOtherRanges);
        for (const char* letter = kLetters; *letter != 0; ++letter) {
            entries.push_back({collator.sortKey(letterMark(*letter)), 0, *letter});
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.key.compare(b.key) < 0; });
        quint32 rank = 0;
        char letter = 0;
        for (std::size_t at = 0; at < entries.size(); ++at) {
            const Entry& entry = entries[at];
            if (at > 0 && entries[at - 1].key.compare(entry.key) != 0) {
                ++rank;
            }
            if (entry.letter != 0) {
                letter = entry.letter;
                continue;
            }
            if (entry.code == U'a') {
                letter = 0;
            }
            if (at == 0) {
                continue;
            }
            ranks_[entry.code] = rank;
            if (letter != 0 && isHan(entry.code)) {
                initials_[entry.code] = static_cast<char>(letter - 'A' + 'a');
            }
        }
    }

    // 0 for a character the collation ignores.
    quint32 rank(char32_t code) const {
        const quint32 ranked = code < kTableEnd ? ranks_[code] : kNotRanked;
        return ranked != kNotRanked ? ranked : kUnrankedBase + code;
    }
    char initial(char32_t code) const { return code < kTableEnd ? initials_[code] : '\0'; }

  private:
    std::vector<quint32> ranks_;
    std::vector<char> initials_;
};

const CharacterOrder& characterOrder() {
    static const CharacterOrder order;
    return order;
}

template <typename Value>
void addBytes(QCryptographicHash& hash, const Value& value) {
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value));
}

// The version ICU gives its Chinese collation: it changes with the collation's rules and data, which
// the order above is made of. Qt's QCollator compares through this same ICU.
QByteArray collationVersion() {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("zh_CN", &status);
    if (U_FAILURE(status)) {
        return QByteArray("unknown-") + u_errorName(status);
    }
    UVersionInfo version{};
    ucol_getVersion(collator, version);
    ucol_close(collator);
    return QByteArray(reinterpret_cast<const char*>(version), sizeof version).toHex();
}

// What the order is made of, without making it: ICU's collation, Qt's use of it and this table's own
// characters and key layout. Sorting every character to compare them would cost each start a moment.
QString stampOfTheOrder() {
    QCryptographicHash made(QCryptographicHash::Sha1);
    made.addData(collationVersion());
    made.addData(QByteArrayView(qVersion()));
    addBytes(made, kHanRanges);
    addBytes(made, kOtherRanges);
    addBytes(made, kLetters);
    addBytes(made, kKeyBytes);
    addBytes(made, kUnrankedBase);
    return QStringLiteral("zh2-") + QString::fromLatin1(made.result().toHex().left(16));
}

QString textOf(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

// The SQL functions hand SQLite a result or an error, never an exception.
template <typename Make>
void answer(sqlite3_context* context, int count, sqlite3_value** values, const Make& make) {
    if (count != 1 || sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    try {
        make(textOf(values[0]));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

void keyFunction(sqlite3_context* context, int count, sqlite3_value** values) {
    answer(context, count, values, [context](const QString& text) {
        const QByteArray key = sortKey(text);
        sqlite3_result_blob(context, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    });
}

void initialsFunction(sqlite3_context* context, int count, sqlite3_value** values) {
    answer(context, count, values, [context](const QString& text) {
        const QByteArray letters = initials(text).toLatin1();
        sqlite3_result_text(context, letters.constData(), static_cast<int>(letters.size()), SQLITE_TRANSIENT);
    });
}

}  // namespace

QByteArray sortKey(const QString& text) {
    const CharacterOrder& order = characterOrder();
    QByteArray key;
    key.reserve(text.size() * kKeyBytes);
    for (const char32_t code : text.toUcs4()) {
        const quint32 rank = order.rank(code);
        if (rank == 0) {
            continue;
        }
        for (int shift = 8 * (kKeyBytes - 1); shift >= 0; shift -= 8) {
            key.append(static_cast<char>((rank >> static_cast<unsigned>(shift)) & 0xFFU));
        }
    }
    return key;
}

QString initials(const QString& text) {
    const CharacterOrder& order = characterOrder();
    QString letters;
    for (const char32_t code : text.toUcs4()) {
        if (const char initial = order.initial(code); initial != 0) {
            letters += QLatin1Char(initial);
        } else if (code < 0x80 && QChar::isLetterOrNumber(code)) {
            letters += QChar(code).toLower();
        }
    }
    return letters;
}

QString orderVersion() {
    static const QString stamp = stampOfTheOrder();
    return stamp;
}

bool canBeInitials(const QString& typed) {
    return !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar typedLetter) {
        const char letter = typedLetter.toUpper().toLatin1();
        return letter != 0 && std::string_view(kLetters).find(letter) != std::string_view::npos;
    });
}

LetterRange letterRange(QChar letter) {
    const std::string_view letters(kLetters);
    const auto at = letters.find(letter.toUpper().toLatin1());
    if (at == std::string_view::npos) {
        return {};
    }
    const QString below = at + 1 < letters.size() ? letterMark(letters[at + 1]) : kAfterTheLastLetter;
    return {letterMark(letters[at]), below};
}

bool registerFunctions(sqlite3* connection) {
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function_v2(connection, "huji_pinyin_key", 1, kFlags, nullptr, &keyFunction, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(connection, "huji_pinyin_initials", 1, kFlags, nullptr, &initialsFunction,
                                      nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace huji::store::pinyin
