/*
 * Turns a subject's register fields into the text of a certificate. draftCertificate leads the
 * way: it reads the subject, requires an office name, takes the wording from the settings file or
 * the kind's default, and has fillWording replace the placeholders. An obstacle met on the way is
 * returned as the draft's refusal.
 */
#include "certificates/wording.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

#include "store/paths.h"

namespace huji::certificates {

namespace {

const QString kWordingGroup = QStringLiteral("证明模板");

QString placeholder(const QString& name) {
    return QLatin1Char('{') + name + QLatin1Char('}');
}

QString knownPlaceholders(const Kind& kind) {
    QStringList known{placeholder(kOfficePlaceholder)};
    for (const QString& name : kind.fieldNames) {
        known << placeholder(name);
    }
    return known.join(QStringLiteral("、"));
}

// Matches a pair of braces with none inside: "{{a}}" yields "{a}" with the name "a", and the outer
// braces stay as plain text. A lone brace is never a placeholder.
const QRegularExpression& placeholders() {
    static const QRegularExpression named(QStringLiteral("\\{([^{}]*)\\}"));
    return named;
}

// The fields are searched first, then the office's name. A placeholder the kind knows but the
// reading gave no field for becomes empty text.
QString valueOf(const QString& name, const QString& office, const CertifiedFields& fields) {
    for (const auto& [field, value] : fields) {
        if (field == name) {
            return value;
        }
    }
    return name == kOfficePlaceholder ? office : QString();
}

QStringList unknownPlaceholders(const Kind& kind, const QString& wording) {
    QStringList unknown;
    for (const QRegularExpressionMatch& match : placeholders().globalMatch(wording)) {
        const QString name = match.captured(1);
        // Compared with its braces, as it is stored, so a repeated mistake is listed once.
        if (name != kOfficePlaceholder && !kind.fieldNames.contains(name) && !unknown.contains(match.captured(0))) {
            unknown << match.captured(0);
        }
    }
    return unknown;
}

}  // namespace

QString officeName() {
    QSettings settings(store::settingsPath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Office/name")).toString().trimmed();
}

QString wordingOf(const Kind& kind) {
    QSettings settings(store::settingsPath(), QSettings::IniFormat);
    settings.beginGroup(kWordingGroup);
    const QString wording = settings.value(kind.key).toString().trimmed();
    // A blank setting counts as not set, so it cannot produce a certificate without text.
    return wording.isEmpty() ? kind.defaultWording : wording;
}

Filled fillWording(const Kind& kind, const QString& wording, const QString& office, const CertifiedFields& fields) {
    const QStringList unknown = unknownPlaceholders(kind, wording);
    if (!unknown.isEmpty()) {
        return {QString(),
                QStringLiteral("证明模板「%1」中有无法识别的占位符：%2\n可用的占位符：%3\n"
                               "请改正 huji.ini 中 [%4] 的 %1，改正前不能开具此种证明。")
                    .arg(kind.key, unknown.join(QStringLiteral("、")), knownPlaceholders(kind), kWordingGroup)};
    }
    // One pass over the wording: a register's value that looks like a placeholder stays as it is.
    QString text;
    // Marks the end of the last placeholder copied. For "{ab}, c" the match spans 0 to 4, so
    // `from` becomes 4 and ", c" is added after the loop.
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : placeholders().globalMatch(wording)) {
        text += wording.mid(from, match.capturedStart() - from) + valueOf(match.captured(1), office, fields);
        from = match.capturedEnd();
    }
    return {text + wording.mid(from), QString()};
}

Draft draftCertificate(store::Connection& db, const Kind& kind, const QString& subject) {
    Draft draft;
    draft.title = kind.title;
    draft.office = officeName();
    const Reading reading = kind.read(db, subject);
    // Checked before the office's name, so the subject's own refusal is the one shown when both
    // apply.
    if (reading.refused()) {
        draft.refusal = reading.refusal;
        return draft;
    }
    if (draft.office.isEmpty()) {
        draft.refusal = QStringLiteral("huji.ini 中没有设置本处的名称（[Office] name=），不能开具证明");
        return draft;
    }
    const Filled filled = fillWording(kind, wordingOf(kind), draft.office, reading.fields);
    // Empty on success. After a refused wording the request still carries the fields but no text,
    // so the refusal has to be looked at first.
    draft.refusal = filled.refusal;
    draft.request = {kind.key, subject, reading.fields, filled.text};
    return draft;
}

}  // namespace huji::certificates
