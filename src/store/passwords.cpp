/*
 * Hashes and checks passwords with libsodium, and makes random secrets and short digests of typed
 * names. The functions that call libsodium go through ensureSodium first. A password hash is a
 * text that carries its own salt and cost settings, so verifyPassword needs nothing but that text
 * and the password.
 */
#include "store/passwords.h"

#include <sodium.h>

#include <QByteArray>

#include "store/errors.h"

namespace huji::store {

namespace {

constexpr int kSecretBytes = 32;
constexpr int kNameDigestBytes = 8;

void ensureSodium() {
    // sodium_init gives 0 the first time, 1 when already done and -1 on failure. The result is
    // kept, so after a failure every later call throws too.
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw StoreError(QStringLiteral("密码模块无法初始化"));
    }
}

}  // namespace

QString randomSecret(int bytes) {
    ensureSodium();
    QByteArray secret(bytes, Qt::Uninitialized);
    randombytes_buf(secret.data(), static_cast<size_t>(secret.size()));
    // Without padding, 32 bytes become 43 characters, all of them letters, digits, "-" or "_".
    return QString::fromLatin1(secret.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString hashPassword(const QString& password) {
    ensureSodium();
    // Half a character would be hashed as "?", so that another password would be accepted for it.
    if (!password.isValidUtf16()) {
        throw StoreError(QStringLiteral("密码中有不完整的字符，没有保存"));
    }
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw StoreError(QStringLiteral("密码无法加密保存：内存不足"));
    }
    return QString::fromLatin1(hash);
}

bool verifyPassword(const QString& hash, const QString& password) {
    ensureSodium();
    const QByteArray stored = hash.toLatin1();
    // A stored text must leave room for the terminating zero within crypto_pwhash_STRBYTES. A
    // password with half a character is refused because hashPassword never accepts one.
    if (stored.isEmpty() || stored.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES) ||
        !password.isValidUtf16()) {
        return false;
    }
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

const QString& hashOfNoAccount() {
    // Made at the first call and kept for the life of the process. The secret itself is dropped,
    // so the hash has the usual form and cost but no password known to match.
    static const QString hash = hashPassword(randomSecret(kSecretBytes));
    return hash;
}

QString typedNameDigest(const QString& name) {
    ensureSodium();
    // Outer spaces and letter case do not count: " Admin " and "admin" give the same digest.
    const QByteArray utf8 = name.trimmed().toLower().toUtf8();
    // BLAKE2b gives no fewer than 16 bytes; the first 8 tell repeated names apart well enough.
    unsigned char digest[crypto_generichash_BYTES_MIN];
    if (crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(utf8.constData()),
                           static_cast<unsigned long long>(utf8.size()), nullptr, 0) != 0) {
        throw StoreError(QStringLiteral("用户名的摘要无法计算"));
    }
    // 8 bytes make 16 hex digits.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), kNameDigestBytes).toHex());
}

}  // namespace huji::store
