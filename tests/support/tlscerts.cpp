/*
 * Makes a small set of TLS files by running the openssl command: two certificate authorities, then
 * three server certificates signed by one or the other. Each step leaves its files in the one
 * directory under a base name, and later steps find them by that name, so a CA must exist before
 * anything is signed with it. Failures travel back as an empty result, with the text in the
 * caller's failure string.
 */
#include "support/tlscerts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace huji::test {

namespace {

// Valid for the test's run and a little beyond; P-256 keys are made at once.
const QStringList kNewKey = {QStringLiteral("-nodes"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1")};
const QString kDays = QStringLiteral("2");

// Runs openssl in the directory; false with `failure` holding what it said.
bool openssl(const QString& directory, const QStringList& arguments, QString& failure) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (program.isEmpty()) {
        failure = QStringLiteral("openssl is not installed (scripts/setup installs it)");
        return false;
    }
    QProcess process;
    process.setWorkingDirectory(directory);
    // Merged, so that readAll() below also returns what openssl writes to standard error, where
    // its messages go.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // waitForFinished is false both when the program did not start and when a minute has passed.
    // The exit code means something only after a normal exit, so that is tested first.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        failure = QStringLiteral("openssl %1: %2")
                      .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

// A self-signed CA named `name`: its certificate is name.crt, its key name.key.
bool makeCa(const QString& directory, const QString& name, QString& failure) {
    // With -x509, req writes a self-signed certificate instead of a request. -nodes in kNewKey
    // leaves the key unencrypted, so openssl asks for no passphrase. For "office-ca" this gives
    // office-ca.key and office-ca.crt, the names makeServer builds again from its `ca` argument.
    return openssl(directory,
                   QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-new")} + kNewKey +
                       QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                                   name + QStringLiteral(".crt"), QStringLiteral("-days"), kDays,
                                   QStringLiteral("-subj"), QStringLiteral("/O=huji tests/CN=%1").arg(name)},
                   failure);
}

// A server certificate `name`.crt with key `name`.key for the subject alternative names given, signed
// by the CA `ca`.
std::optional<ServerCertificate> makeServer(const QString& directory, const QString& name, const QString& commonName,
                                            const QString& altNames, const QString& ca, int serial, QString& failure) {
    // The extensions go in a file because x509 -req takes them from -extfile; the request made
    // below carries no alternative names.
    const QString extensions = name + QStringLiteral(".ext");
    QFile extensionFile(QDir(directory).filePath(extensions));
    if (!extensionFile.open(QIODevice::WriteOnly) ||
        extensionFile.write(QStringLiteral("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                                           "subjectAltName=%1\n")
                                .arg(altNames)
                                .toUtf8()) < 0) {
        failure = QStringLiteral("cannot write %1").arg(extensionFile.fileName());
        return std::nullopt;
    }
    // Closing flushes the buffered text to disk; openssl, a separate process, could otherwise read
    // an empty file.
    extensionFile.close();
    const QString request = name + QStringLiteral(".csr");
    // Two steps: a new key with its signing request, then the CA's signature on that request. The
    // && keeps the second from running without a request, and from overwriting the first one's
    // message in `failure`.
    const bool made =
        openssl(
            directory,
            QStringList{QStringLiteral("req"), QStringLiteral("-new")} + kNewKey +
                QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"), request,
                            QStringLiteral("-subj"), QStringLiteral("/O=huji tests/CN=%1").arg(commonName)},
            failure) &&
        openssl(directory,
                {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request, QStringLiteral("-CA"),
                 ca + QStringLiteral(".crt"), QStringLiteral("-CAkey"), ca + QStringLiteral(".key"),
                 QStringLiteral("-set_serial"), QString::number(serial), QStringLiteral("-days"), kDays,
                 QStringLiteral("-extfile"), extensions, QStringLiteral("-out"), name + QStringLiteral(".crt")},
                failure);
    if (!made) {
        return std::nullopt;
    }
    const QDir folder(directory);
    return ServerCertificate{folder.filePath(name + QStringLiteral(".crt")),
                             folder.filePath(name + QStringLiteral(".key"))};
}

}  // namespace

std::optional<OfficeCertificates> makeOfficeCertificates(const QString& directory, QString& failure) {
    const QString thisMachine = QStringLiteral("DNS:localhost,IP:127.0.0.1");
    if (!makeCa(directory, QStringLiteral("office-ca"), failure) ||
        !makeCa(directory, QStringLiteral("stranger-ca"), failure)) {
        return std::nullopt;
    }
    // Serial numbers have to differ within one CA: office-ca signs 1 and 2, while stranger-ca can
    // use 1 again.
    const std::optional<ServerCertificate> localhost =
        makeServer(directory, QStringLiteral("localhost"), QStringLiteral("localhost"), thisMachine,
                   QStringLiteral("office-ca"), 1, failure);
    // Same CA as localhost but another name, so a client that trusts office-ca can refuse it only
    // for its host name.
    const std::optional<ServerCertificate> otherHost =
        makeServer(directory, QStringLiteral("other-host"), kOtherHostName, QStringLiteral("DNS:") + kOtherHostName,
                   QStringLiteral("office-ca"), 2, failure);
    // Same names as localhost but another issuer, so here the name matches and the chain to
    // office-ca is what fails.
    const std::optional<ServerCertificate> otherCa =
        makeServer(directory, QStringLiteral("other-ca"), QStringLiteral("localhost"), thisMachine,
                   QStringLiteral("stranger-ca"), 1, failure);
    // All three are attempted before this test, so after several failures `failure` holds the last
    // one's message.
    if (!localhost || !otherHost || !otherCa) {
        return std::nullopt;
    }
    return OfficeCertificates{QDir(directory).filePath(QStringLiteral("office-ca.crt")), *localhost, *otherHost,
                              *otherCa};
}

}  // namespace huji::test
