#pragma once

#include <QList>
#include <QString>

#include "import/sourcetable.h"

namespace huji::import {

// Every user table of an Access file (.mdb of Jet 3 or 4, .accdb), read from the stored values
// themselves: texts to the last code point (pairs of UTF-16 surrogates included), dates from their
// stored day count, numbers exactly. A column of a kind that holds no text (pictures, attachments,
// binary data) is named unreadable. Throws ImportError.
QList<SourceTable> readAccessFile(const QString& path);

}  // namespace huji::import
