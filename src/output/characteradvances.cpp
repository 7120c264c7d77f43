/*
 * Adds up a text's advances by code point, measuring a character on first meeting and reading it
 * from advances_ afterwards.
 */
#include "output/characteradvances.h"

namespace huji::output {

qreal CharacterAdvances::width(const QString& text, qreal limit) {
    qreal sum = 0;
    // With limit 10 and advances of 6, the loop stops at 12 and leaves the third character
    // unmeasured.
    for (qsizetype i = 0; i < text.size() && sum <= limit; ++i) {
        char32_t character = text[i].unicode();
        // A surrogate pair counts as one character; an unpaired half is looked up by itself.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        auto known = advances_.constFind(character);
        if (known == advances_.cend()) {
            known = advances_.insert(character, metrics_.horizontalAdvance(QString::fromUcs4(&character, 1)));
        }
        sum += known.value();
    }
    return sum;
}

}  // namespace huji::output
