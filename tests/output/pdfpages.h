#pragma once

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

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

// The text layer of a PDF file as poppler's pdftotext reads it, in the order it was drawn: one
// entry per line, pages one after the other; a null list when pdftotext fails.
inline QStringList pdfTextLines(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"),
                                                  QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitStatus() != QProcess::NormalExit ||
        pdftotext.exitCode() != 0) {
        return {};
    }
    QStringList lines = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        line.remove(QLatin1Char('\f'));
    }
    lines.removeAll(QString());
    return lines;
}

}  // namespace huji::test
