/*
 * Checks a certificate from the command line and turns the result into output and an exit code.
 * The verification is made while the connection is open and printed after it has closed. A store
 * error leaves before anything is written to out.
 */
#include "app/checkcertificate.h"

#include "certificates/verification.h"
#include "store/backend.h"
#include "store/connection.h"
#include "store/errors.h"
#include "store/theregister.h"

namespace huji::app {

int checkCertificateCommand(const QStringList& rest, Terminal& terminal) {
    if (rest.size() != 2) {
        return complain(terminal,
                        QStringLiteral("请给出证明的编号和校验码 (give the certificate's serial and check code)：huji "
                                       "--check-certificate 编号 校验码"),
                        2);
    }
    certificates::Verification verification;
    try {
        // Read-only: a check changes nothing.
        store::Connection db(store::registerBackend(), store::registerLocation(), true);
        verification = certificates::verifyCertificate(db, rest[0], rest[1]);
    } catch (const store::StoreError& error) {
        return complain(terminal,
                        QStringLiteral("无法读取户籍数据库 (the register cannot be read)：%1").arg(error.message()), 2);
    }
    for (const QString& line : certificates::detailsOf(verification)) {
        terminal.out << line << '\n';
    }
    terminal.out << certificates::verdictOf(verification) << '\n';
    terminal.out.flush();
    // The two codes keep a negative verdict (1) apart from a check that could not be made (2),
    // which a calling script can rely on.
    return verification.valid() ? 0 : 1;
}

}  // namespace huji::app
