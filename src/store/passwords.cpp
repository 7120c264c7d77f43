/*
 * Hashes passwords with libsodium and checks them, in both cases over their UTF-8 bytes. Each
 * function first makes sure the library is initialised, and text with half a surrogate pair is
 * refused: hashPassword throws, verifyPassword answers false.
 */
#include "store/passwords.h"

#include <sodium.h>

#include <QByteArray>

#include "store/errors.h"

namespace huji::store {

namespace {
void ensureSodium() {
    // Runs once per process; sodium_init returns 1 when the library was already initialised, hence
    // >= 0. A failure is remembered and throws at each later call.
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw StoreError(QStringLiteral("密码模块无法初始化"));
    }
}
}  // namespace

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
    // The hash text and its terminating zero must fit in crypto_pwhash_STRBYTES, so text of that
    // length is already too long.
    if (stored.isEmpty() || stored.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES) ||
        !password.isValidUtf16()) {
        return false;
    }
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

}  // namespace huji::store
