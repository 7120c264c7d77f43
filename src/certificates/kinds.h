#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "store/certificates.h"
#include "store/connection.h"

namespace huji::certificates {

using store::certificates::CertifiedFields;

// What a certificate is of: a person, by identity card number, or a household, by household number.
enum class SubjectKind { Person, Household };

// What the register says of a subject today, as a kind certifies it: the fields in the kind's order,
// or why that kind may not certify it.
struct Reading {
    CertifiedFields fields;
    QString refusal;
    bool refused() const { return !refusal.isEmpty(); }
};

// One kind of certificate. More kinds are more rows of kinds().
struct Kind {
    // The name the clerk chooses, the stored kind and the key of its wording in huji.ini.
    QString key;
    // What the paper is headed.
    QString title;
    SubjectKind subject;
    // The fields it certifies, in print order; each is also a placeholder of its wording.
    QStringList fieldNames;
    // The formal wording when huji.ini gives none.
    QString defaultWording;
    // Reads the fields of the subject (trimmed identity card or household number). Throws StoreError.
    std::function<Reading(store::Connection&, const QString&)> read;
};

const std::vector<Kind>& kinds();
// Null when no kind has that key.
const Kind* kindNamed(const QString& key);
// "身份证号" or "户号": what the clerk types for a kind.
QString subjectCaption(SubjectKind subject);

}  // namespace huji::certificates
