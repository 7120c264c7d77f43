#pragma once

#include <QString>

#include "certificates/kinds.h"
#include "store/certificates.h"

namespace huji::certificates {

// The placeholder of the office's own name, known to every kind's wording.
inline const QString kOfficePlaceholder = QStringLiteral("单位名称");

// The office's name as its certificates print it: huji.ini, [Office] name=; empty when not set.
QString officeName();
// The kind's wording: huji.ini, [证明模板] with the kind's key, else the kind's own formal default.
QString wordingOf(const Kind& kind);

// A text with its placeholders filled, or why it could not be.
struct Filled {
    QString text;
    QString refusal;
};
// Fills {单位名称} and each of the kind's fields into `wording`. A placeholder the kind does not know
// refuses the whole wording, so that a mistyped one never reaches paper.
Filled fillWording(const Kind& kind, const QString& wording, const QString& office, const CertifiedFields& fields);

// A certificate as it will print, before it has its serial; or why it may not be made out.
struct Draft {
    store::certificates::Request request;
    QString office;
    QString title;
    QString refusal;
};
// Reads the subject (trimmed) as the kind certifies it and words the certificate. Throws StoreError.
Draft draftCertificate(store::Connection& db, const Kind& kind, const QString& subject);

}  // namespace huji::certificates
