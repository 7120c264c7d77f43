#pragma once

#include <QString>
#include <optional>

namespace huji::test {

// A server's certificate and its private key, PEM files.
struct ServerCertificate {
    QString certificate;
    QString key;
};

// What an office's administrator makes with openssl for its register's server: the office CA, a
// certificate for this machine (localhost and 127.0.0.1) signed by it, one it signed for another
// host, and one for this machine signed by a CA that is not the office's.
struct OfficeCertificates {
    QString caCertificate;
    ServerCertificate localhost;
    ServerCertificate otherHost;
    ServerCertificate otherCa;
};

// The name otherHost is made for.
inline const QString kOtherHostName = QStringLiteral("other.example");

// Makes them in the directory (which exists) with the openssl command; empty, with `failure` saying
// why, when openssl is missing or fails.
std::optional<OfficeCertificates> makeOfficeCertificates(const QString& directory, QString& failure);

}  // namespace huji::test
