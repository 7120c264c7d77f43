#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace huji::test {

// A register file and the journal its change leaves when the power fails once the change is larger
// than the page cache, so that its pages, page 1 among them, are already written and the journal is
// one SQLite would play.
struct CutShort {
    QByteArray file;
    QByteArray journal;
};

// The statements run on a copy of the register's bytes in one transaction that never ends.
CutShort cutShortChange(const QByteArray& registerBytes, const QStringList& statements);

}  // namespace huji::test
