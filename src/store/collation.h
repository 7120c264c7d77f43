#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct sqlite3;

// Chinese text in the order Chinese dictionaries and office software use: by pinyin, as ICU's Chinese
// collation (QCollator for a zh locale) orders it; Latin letters compare without regard to case.
namespace huji::store::pinyin {

// Bytes that compare (as bytes, shorter first) the way the texts compare: each character's place among
// every character the collation knows, three bytes each. A register stores them so that an ordinary
// index, readable by any program, holds the names in pinyin order.
QByteArray sortKey(const QString& text);
// The first letters of each character's pinyin, in lower case ("张三" gives "zs"); Latin letters and
// digits stand for themselves, everything else is left out.
QString initials(const QString& text);
// Names the order the keys follow; keys made under another order must be made again. Stamped from
// what the order is made of (ICU's collation version, Qt's, this table's make), so that each start
// compares it without sorting every character.
QString orderVersion();

// Whether the typed text can be pinyin initials: Latin letters only, each one some pinyin begins with.
bool canBeInitials(const QString& typed);
// The range a text's collation places it in when its first character's pinyin begins with the letter:
// from the first such text up to (not including) the last bound, both as the collation compares them.
struct LetterRange {
    QString from;
    QString below;
};
LetterRange letterRange(QChar letter);

// Makes the SQL functions huji_pinyin_key(text) and huji_pinyin_initials(text) known on a SQLite
// connection; the register's triggers keep its stored keys with them. False when the engine refused.
bool registerFunctions(sqlite3* connection);

}  // namespace huji::store::pinyin
