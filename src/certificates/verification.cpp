/*
 * Looks a certificate up by serial and check code, reads its subject again through its kind, and
 * words the outcome as a one-line verdict or as detail lines. verifyCertificate fills one
 * Verification, which verdictOf and detailsOf only read, so neither needs the database. The
 * register is compared even for a withdrawn certificate, so the details can show both.
 */
#include "certificates/verification.h"

#include "certificates/kinds.h"

namespace huji::certificates {

namespace {

QString valueNamed(const CertifiedFields& fields, const QString& name) {
    for (const auto& [field, value] : fields) {
        if (field == name) {
            return value;
        }
    }
    // In Qt a null QString equals an empty one, so a field certified as empty and absent today
    // counts as unchanged.
    return QString();
}

// Each certified field whose value the register gives otherwise today.
QList<Change> changesAgainst(const CertifiedFields& certified, const CertifiedFields& today) {
    QList<Change> changes;
    // Only the certified side is walked: a field that today's reading has and the certificate
    // lacks is not reported.
    for (const auto& [name, value] : certified) {
        const QString now = valueNamed(today, name);
        if (now != value) {
            changes.append({name, value, now});
        }
    }
    return changes;
}

// The certificate must already be set, since it is dereferenced here; verifyCertificate returns
// earlier when none was found.
void compareWithRegister(store::Connection& db, Verification& verification) {
    const Kind* kind = kindNamed(verification.certificate->kind);
    // Without its kind the subject cannot be read again, so this becomes a refusal, which makes
    // valid() false.
    if (kind == nullptr) {
        verification.refusedToday = QStringLiteral("本程序不再认识此种证明：%1").arg(verification.certificate->kind);
        return;
    }
    const Reading today = kind->read(db, verification.certificate->subject);
    verification.refusedToday = today.refusal;
    if (!today.refused()) {
        verification.changes = changesAgainst(verification.certificate->fields, today.fields);
    }
}

QString changedNames(const Verification& verification) {
    QStringList names;
    for (const Change& change : verification.changes) {
        names << change.field;
    }
    return names.join(QStringLiteral("、"));
}

}  // namespace

Verification verifyCertificate(store::Connection& db, const QString& serial, const QString& checkCode) {
    Verification verification;
    verification.certificate = store::certificates::find(db, serial.trimmed(), checkCode.trimmed());
    if (!verification.certificate) {
        return verification;
    }
    verification.withdrawal = store::certificates::withdrawalOf(db, verification.certificate->serial);
    compareWithRegister(db, verification);
    return verification;
}

// The order of the tests sets precedence: a certificate both withdrawn and changed is reported as
// withdrawn only. The last line is reached under the same conditions as valid().
QString verdictOf(const Verification& verification) {
    if (!verification.found()) {
        return QStringLiteral("本处未开具此证明");
    }
    if (verification.withdrawal) {
        return QStringLiteral("此证明已撤回，不再有效");
    }
    if (!verification.refusedToday.isEmpty()) {
        return QStringLiteral("登记情况已变更，与证明不符：%1").arg(verification.refusedToday);
    }
    if (!verification.changes.isEmpty()) {
        return QStringLiteral("登记情况已变更，与证明不符：%1").arg(changedNames(verification));
    }
    return QStringLiteral("证明有效：本处开具，未撤回，今日登记与证明相符");
}

QStringList detailsOf(const Verification& verification) {
    if (!verification.found()) {
        return {};
    }
    const store::certificates::Issued& made = *verification.certificate;
    QStringList lines = {QStringLiteral("编号：%1").arg(made.serial), QStringLiteral("种类：%1").arg(made.kind),
                         QStringLiteral("证明对象：%1").arg(made.subject)};
    for (const auto& [name, value] : made.fields) {
        // Both strings go into one arg call, so a "%1" inside a value is printed as it stands
        // instead of being replaced.
        lines << QStringLiteral("  %1：%2").arg(name, value);
    }
    lines << QStringLiteral("正文：%1").arg(made.text)
          << QStringLiteral("开具时间：%1　开具人：%2").arg(made.issuedAt, made.issuedBy);
    if (verification.withdrawal) {
        const store::certificates::Withdrawal& withdrawal = *verification.withdrawal;
        lines << QStringLiteral("撤回：%1　撤回人：%2　原因：%3")
                     .arg(withdrawal.withdrawnAt, withdrawal.withdrawnBy, withdrawal.reason);
    } else {
        lines << QStringLiteral("撤回：未撤回");
    }
    // Tested before the changes, because a refused reading leaves that list empty too and would
    // otherwise be reported as matching.
    if (!verification.refusedToday.isEmpty()) {
        lines << QStringLiteral("今日登记：%1").arg(verification.refusedToday);
    } else if (verification.changes.isEmpty()) {
        lines << QStringLiteral("今日登记：与证明相符");
    } else {
        lines << QStringLiteral("今日登记与证明不同的项目：");
        for (const Change& change : verification.changes) {
            lines
                << QStringLiteral("  %1：证明所载“%2”，今日登记“%3”").arg(change.field, change.certified, change.today);
        }
    }
    return lines;
}

}  // namespace huji::certificates
