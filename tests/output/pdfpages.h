#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace huji::test {

// The number of pages of a PDF file; -1 when there is no such file or it is not a PDF.
inline int pdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF")) {
        return -1;
    }
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return static_cast<int>(QString::fromLatin1(bytes).count(page));
}

}  // namespace huji::test
