#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "store/certificates.h"
#include "store/connection.h"

namespace huji::certificates {

// A certified field the register gives otherwise today.
struct Change {
    QString field;
    QString certified;
    QString today;
};

// A certificate as found here, and how the register stands today against what it certified.
struct Verification {
    std::optional<store::certificates::Issued> certificate;
    std::optional<store::certificates::Withdrawal> withdrawal;
    QList<Change> changes;
    // Why the kind would not certify the subject today (moved out, cancelled, …); empty when it would.
    QString refusedToday;

    bool found() const { return certificate.has_value(); }
    bool valid() const { return found() && !withdrawal && changes.isEmpty() && refusedToday.isEmpty(); }
};

// Finds the certificate of that serial and check code and reads its subject again as its kind
// certifies it. Throws StoreError.
Verification verifyCertificate(store::Connection& db, const QString& serial, const QString& checkCode);

// What the check found, in a line: valid, withdrawn, changed, or "本处未开具此证明".
QString verdictOf(const Verification& verification);
// What the certificate said, when and by whom it was made out, its withdrawal and the comparison with
// the register, one line each; empty when it was not made out here.
QStringList detailsOf(const Verification& verification);

}  // namespace huji::certificates
