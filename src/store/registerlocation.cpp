/*
 * Turns comma-separated setting text into lists.
 */
#include "store/registerlocation.h"

namespace huji::store {

// Splitting empty text would yield one empty entry; "a,,b" keeps three.
QStringList libpqListOf(const QString& text) {
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

}  // namespace huji::store
