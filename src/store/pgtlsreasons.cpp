/*
 * Turns libpq's message about a failed TLS connection into advice by trying a fixed table of
 * patterns. tlsReasonOf walks the refusals in order, and each one's language variants in turn; the
 * first match decides, and filledIn puts the captured names into that refusal's reason. The table
 * is built at the first call and shared by later ones.
 */
#include "store/pgtlsreasons.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace huji::store {

namespace {

// One refusal: libpq's texts for it (its English and its zh_CN translation; what they name, in the
// same order) and the reason, whose %1, %2 take what they name.
struct TlsRefusal {
    // Only the names may be capturing groups, at most two, and as many in each language as the
    // reason has places: filledIn goes by their number.
    QList<QRegularExpression> texts;
    QString reason;
};

const QString kSetRootCertificate =
    QStringLiteral("请在 huji.ini 的 [register] 中用 sslrootcert= 写明办公室 CA 证书文件的路径");

const QList<TlsRefusal>& tlsRefusals() {
    // The optional part about other names does not capture, so a certificate for "a" (and 2 other
    // names) that does not match host name "b" still gives %1 = a and %2 = b. The verify failure
    // is OpenSSL's own text, which libpq passes on untranslated, hence its single pattern.
    static const QList<TlsRefusal> refusals = {
        {{QRegularExpression(QStringLiteral("server does not support SSL, but SSL was required")),
          QRegularExpression(QStringLiteral("服务器不支持 SSL, 但是要求使用 SSL"))},
         QStringLiteral("户籍数据库服务器不提供加密连接，程序不以明文传送居民数据，没有连接。"
                        "请服务器管理员在服务器上开启 SSL（ssl=on），并配上办公室 CA 签发的服务器证书")},
        {{QRegularExpression(QStringLiteral("server certificate for \"([^\"]*)\"(?: \\(and \\d+ other names?\\))? does "
                                            "not match host name \"([^\"]*)\"")),
          QRegularExpression(QStringLiteral("\"([^\"]*)\"的服务器证书与主机名不匹配\"([^\"]*)\""))},
         QStringLiteral("户籍数据库服务器的证书写的是 %1，不是这台服务器 %2 的名称，可能连到了别的机器，没有连接。"
                        "请确认 huji.ini 的 [register] 中 host= 写的是证书上的服务器名称；"
                        "若名称无误，请服务器管理员换用写明这台服务器名称的证书")},
        {{QRegularExpression(QStringLiteral("certificate verify failed"))},
         QStringLiteral("户籍数据库服务器的证书不是办公室 CA 签发的（或已过期），无法确认服务器的身份，没有连接。"
                        "请确认 huji.ini 的 [register] 中 sslrootcert= 写的是办公室 CA 证书文件；"
                        "若无误，请服务器管理员换用办公室 CA 签发的服务器证书")},
        {{QRegularExpression(QStringLiteral("root certificate file \"([^\"]*)\" does not exist")),
          QRegularExpression(QStringLiteral("根认证文件\"([^\"]*)\"不存在"))},
         QStringLiteral("找不到办公室 CA 证书文件 %1，无法验证户籍数据库服务器的证书，没有连接。") +
             kSetRootCertificate},
        {{QRegularExpression(QStringLiteral("could not read root certificate file \"([^\"]*)\"")),
          QRegularExpression(QStringLiteral("无法读取根证书文件 \"([^\"]*)\""))},
         QStringLiteral("办公室 CA 证书文件 %1 无法读取或不是证书，无法验证户籍数据库服务器的证书，没有连接。") +
             kSetRootCertificate},
    };
    return refusals;
}

// At once, so that what the text names is never read as a place for the next.
QString filledIn(const QString& reason, const QRegularExpressionMatch& match) {
    // The first captured text is the whole match, so it is dropped; a pattern without groups
    // leaves none and the reason goes out as written.
    const QStringList named = match.capturedTexts().mid(1);
    if (named.size() == 2) {
        return reason.arg(named[0], named[1]);
    }
    return named.size() == 1 ? reason.arg(named[0]) : reason;
}

}  // namespace

QString tlsReasonOf(const QString& libpqText) {
    for (const TlsRefusal& refusal : tlsRefusals()) {
        for (const QRegularExpression& text : refusal.texts) {
            // Unanchored, so the words are found anywhere within a longer message.
            const QRegularExpressionMatch match = text.match(libpqText);
            if (match.hasMatch()) {
                return filledIn(refusal.reason, match);
            }
        }
    }
    return {};
}

}  // namespace huji::store
