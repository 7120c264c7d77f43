/*
 * Runs PostgreSQL servers that differ in certificate and transport, opens the store's connection
 * to each, and checks that it opens or is refused with the right words. Servers and certificates
 * are made once in initTestCase and shared by the rows, while the register fixture is made anew
 * for each row. A row travels from the data table into the register settings, then through
 * Connection, and is judged by the error text, by pg_stat_ssl and by the server's own log. A
 * second test hands refusal texts straight to tlsReasonOf, without connecting.
 */
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <optional>

#include "store/connection.h"
#include "store/errors.h"
#include "store/keptconnections.h"
#include "store/pgtlsreasons.h"
#include "store/settings.h"
#include "store/theregister.h"
#include "support/fixture.h"
#include "support/pgcluster.h"
#include "support/testmain.h"
#include "support/tlscerts.h"

using namespace huji;
using namespace huji::store;
using test::PgCluster;

namespace {

// The first five names are keys into the servers map; the last three choose a root certificate in
// rootCertificate().
const QString kOffice = QStringLiteral("office");
const QString kPlain = QStringLiteral("plain");
const QString kOtherHost = QStringLiteral("other host");
const QString kOtherCa = QStringLiteral("other CA");
const QString kSocket = QStringLiteral("socket");
const QString kOfficeCa = QStringLiteral("office CA");
const QString kMissingFile = QStringLiteral("missing file");
const QString kNotACertificate = QStringLiteral("not a certificate");

// libpq speaks the workstation's language; on a Chinese one it says its refusals in its own Chinese.
class LibpqLanguage {
  public:
    // had_ is kept beside before_ because qgetenv gives an empty array both for an unset variable
    // and for an empty one. Both are read before the body changes the environment.
    explicit LibpqLanguage(bool chinese) : before_(qgetenv("LANGUAGE")), had_(qEnvironmentVariableIsSet("LANGUAGE")) {
        if (chinese) {
            // GNU gettext looks at LANGUAGE ahead of the locale's own message language, so this
            // switches libpq's texts without calling setlocale.
            qputenv("LANGUAGE", "zh_CN");
        } else {
            // A value inherited from the workstation would otherwise translate the texts that the
            // English rows compare.
            qunsetenv("LANGUAGE");
        }
    }
    // A copy would put the old value back a second time, perhaps in the middle of a later row.
    LibpqLanguage(const LibpqLanguage&) = delete;
    LibpqLanguage& operator=(const LibpqLanguage&) = delete;
    ~LibpqLanguage() {
        if (had_) {
            qputenv("LANGUAGE", before_);
        } else {
            qunsetenv("LANGUAGE");
        }
    }

  private:
    QByteArray before_;
    bool had_;
};

// One way of reaching a server, and what becomes of it in libpq's English and Chinese: the text the
// refusal must hold (none: the connection opens) and what the operator is told of it.
struct Reaching {
    // A plain C string, since addRow prints it through %s.
    const char* name;
    QString server;
    QString host;
    // One of the certificate kinds above, not a path; the test turns it into a path when the row
    // runs.
    QString rootCertificate;
    QString english;
    QString chinese;
    // Empty for the ways that open.
    QString says;
};

}  // namespace

class TlsTest : public QObject {
    Q_OBJECT

  private:
    // Holds the certificates and the file that is no certificate. Declared first, so it is
    // destroyed after the members that use its files.
    QTemporaryDir files;
    // Empty until initTestCase fills it; rootCertificate(kOfficeCa) dereferences it without a
    // check.
    std::optional<test::OfficeCertificates> certificates;
    std::map<QString, std::unique_ptr<PgCluster>> servers;
    std::unique_ptr<test::RegisterFixture> fixture;

    QString file(const QString& name) const { return QDir(files.path()).filePath(name); }

    // Turns a kind into a path. The missing file gets a path at which nothing here creates a file,
    // and a kind not listed, such as the empty one of the socket row, gives a null string.
    QString rootCertificate(const QString& kind) const {
        if (kind == kOfficeCa) {
            return certificates->caCertificate;
        }
        if (kind == kMissingFile) {
            return file(QStringLiteral("missing-ca.crt"));
        }
        return kind == kNotACertificate ? file(QStringLiteral("not-a-certificate.crt")) : QString();
    }

    // PostgreSQL writes "connection received" when a client arrives, before TLS and
    // authentication, so a handshake that fails later is counted too. The count depends on
    // log_connections=on from startServer.
    qsizetype connectionsTo(const QString& server) const {
        return servers.at(server)->log().count(QStringLiteral("connection received"));
    }

    // A server on 127.0.0.1 that lets in whoever comes encrypted or, for a server without TLS, unencrypted.
    static PgCluster::Options onTheNetwork(const std::optional<test::ServerCertificate>& certificate) {
        PgCluster::Options options;
        if (certificate) {
            options.certificate = certificate->certificate;
            options.key = certificate->key;
        }
        // A hostssl line matches TLS connections only, while a host line matches either kind. With
        // trust no password is asked, so a refusal in these rows is about TLS and not about the
        // login.
        options.hba = {certificate ? QStringLiteral("hostssl all all 127.0.0.1/32 trust")
                                   : QStringLiteral("host all all 127.0.0.1/32 trust")};
        return options;
    }

    // The server on this machine's Unix socket alone, without TLS.
    static PgCluster::Options onTheSocket() {
        PgCluster::Options options;
        options.tcp = false;
        return options;
    }

    // Takes the options by value, so the added log setting stays out of the caller's copy. The
    // server is stored even when its start failed.
    bool startServer(const QString& name, PgCluster::Options options) {
        options.settings << QStringLiteral("log_connections=on");
        auto server = std::make_unique<PgCluster>(options);
        const bool started = server->start();
        if (!started) {
            // The QVERIFY around this call would show only its expression, so the server's own
            // reason is printed here.
            qWarning("%s", qPrintable(server->failure()));
        }
        servers[name] = std::move(server);
        return started;
    }

  private Q_SLOTS:
    // The order matters: the certificates must exist before the server options that copy their
    // paths. A failed QVERIFY leaves the function at once, so each step can rely on the ones
    // before it.
    void initTestCase() {
        if (!PgCluster::installed()) {
            QSKIP("PostgreSQL's server programs are not installed");
        }
        QVERIFY(files.isValid());
        QString failure;
        certificates = test::makeOfficeCertificates(files.path(), failure);
        QVERIFY2(certificates, qPrintable(failure));
        // This file exists and can be read but holds no PEM block, which libpq reports differently
        // from a file that is absent.
        QFile notACertificate(rootCertificate(kNotACertificate));
        QVERIFY(notACertificate.open(QIODevice::WriteOnly));
        QVERIFY(notACertificate.write("office CA: ask the administrator\n") > 0);
        notACertificate.close();
        QVERIFY(startServer(kOffice, onTheNetwork(certificates->localhost)));
        QVERIFY(startServer(kPlain, onTheNetwork(std::nullopt)));
        QVERIFY(startServer(kOtherHost, onTheNetwork(certificates->otherHost)));
        QVERIFY(startServer(kOtherCa, onTheNetwork(certificates->otherCa)));
        QVERIFY(startServer(kSocket, onTheSocket()));
    }

    void cleanupTestCase() { servers.clear(); }
    void init() { fixture = std::make_unique<test::RegisterFixture>(); }
    void cleanup() { fixture.reset(); }

    // The register's server named in huji.ini is reached encrypted, only when its certificate names
    // it and the office CA signed it; every refusal says what is wrong in the operator's words. The
    // Unix socket on this machine needs neither.
    void serverIsReachedOnlyEncryptedAndVerified_data() {
        // Values streamed into a row must follow this column order and these types, and QFETCH
        // finds them by the same names. An empty refusal means the connection must open.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("sslmode");
        QTest::addColumn<QString>("rootCertificate");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("says");
        QTest::addColumn<bool>("reachesServer");
        QTest::addColumn<bool>("encrypted");
        // libpq quotes the path in its refusal, and the temporary directory differs from run to
        // run, so the expected texts are built from the real paths.
        const QString missing = rootCertificate(kMissingFile);
        const QString notACertificate = rootCertificate(kNotACertificate);
        // Seven ways in two languages make 14 rows, and the two rows added after the loop bring
        // them to 16. "certificate verify failed" is the same in both languages because it comes
        // from OpenSSL, not from libpq's translations.
        const Reaching ways[] = {
            {"certificate for localhost from the office CA", kOffice, QStringLiteral("localhost"), kOfficeCa, QString(),
             QString(), QString()},
            {"certificate for 127.0.0.1 from the office CA", kOffice, QStringLiteral("127.0.0.1"), kOfficeCa, QString(),
             QString(), QString()},
            {"server without TLS", kPlain, QStringLiteral("localhost"), kOfficeCa,
             QStringLiteral("server does not support SSL, but SSL was required"),
             QStringLiteral("服务器不支持 SSL, 但是要求使用 SSL"), QStringLiteral("户籍数据库服务器不提供加密连接")},
            {"certificate names another host", kOtherHost, QStringLiteral("localhost"), kOfficeCa,
             QStringLiteral("server certificate for \"other.example\" does not match host name \"localhost\""),
             QStringLiteral("\"other.example\"的服务器证书与主机名不匹配\"localhost\""),
             QStringLiteral("证书写的是 other.example，不是这台服务器 localhost 的名称")},
            {"certificate from another CA", kOtherCa, QStringLiteral("localhost"), kOfficeCa,
             QStringLiteral("certificate verify failed"), QStringLiteral("certificate verify failed"),
             QStringLiteral("证书不是办公室 CA 签发的")},
            {"office CA file missing", kOffice, QStringLiteral("localhost"), kMissingFile,
             QStringLiteral("root certificate file \"%1\" does not exist").arg(missing),
             QStringLiteral("根认证文件\"%1\"不存在").arg(missing),
             QStringLiteral("找不到办公室 CA 证书文件 %1").arg(missing)},
            {"office CA file not a certificate", kOffice, QStringLiteral("localhost"), kNotACertificate,
             QStringLiteral("could not read root certificate file \"%1\"").arg(notACertificate),
             QStringLiteral("无法读取根证书文件 \"%1\"").arg(notACertificate),
             QStringLiteral("办公室 CA 证书文件 %1 无法读取或不是证书").arg(notACertificate)},
        };
        // The C library keeps the translations it has found for the rest of the process, so once
        // libpq has said a text in Chinese it says it so again: the English rows come first.
        for (const bool chinese : {false, true}) {
            for (const Reaching& way : ways) {
                // The closing values are reachesServer and encrypted. Even the rows with a bad CA
                // file expect a log entry, since libpq reads that file only after the server has
                // agreed to TLS. encrypted is looked at only where the connection opens.
                QTest::addRow("%s, libpq in %s", way.name, chinese ? "Chinese" : "English")
                    << way.server << way.host << QStringLiteral("verify-full") << way.rootCertificate << chinese
                    << (chinese ? way.chinese : way.english) << way.says << true << true;
            }
        }
        // The refusal expected here names the mode the program demands and is no TLS refusal from
        // libpq, so the empty says asks tlsReasonOf for no reason. The server's log must not grow.
        QTest::newRow("sslmode=require: refused before connecting")
            << kOffice << QStringLiteral("127.0.0.1") << QStringLiteral("require") << kOfficeCa << false
            << QStringLiteral("sslmode=verify-full") << QString() << false << false;
        // libpq takes a host that begins with a slash as the directory of a Unix socket.
        QTest::newRow("Unix socket, no sslmode: opens unencrypted")
            << kSocket << servers.at(kSocket)->socketDirectory() << QString() << QString() << false << QString()
            << QString() << true << false;
    }

    void serverIsReachedOnlyEncryptedAndVerified() {
        QFETCH(QString, server);
        QFETCH(QString, host);
        QFETCH(QString, sslmode);
        QFETCH(QString, rootCertificate);
        QFETCH(bool, chinese);
        QFETCH(QString, refusal);
        QFETCH(QString, says);
        QFETCH(bool, reachesServer);
        QFETCH(bool, encrypted);
        RegisterSettings settings;
        settings.engine = RegisterSettings::Engine::Postgresql;
        settings.host = host;
        // The socket row needs the port as well, because libpq builds the socket's file name from
        // it.
        settings.port = QString::number(servers.at(server)->port());
        settings.dbname = QStringLiteral("postgres");
        settings.user = servers.at(server)->superuser();
        settings.sslmode = sslmode;
        // The fetched variable hides the member function of the same name, hence this->.
        settings.sslrootcert = this->rootCertificate(rootCertificate);
        setRegisterSettings(settings);
        // Each row is a connection of its own, not one an earlier row left kept.
        huji::store::kept::closeAll();
        const qsizetype connectionsBefore = connectionsTo(server);
        // Lives to the end of the function, so the old language returns on every way out, a failed
        // check included.
        const LibpqLanguage speaking(chinese);
        if (refusal.isEmpty()) {
            Connection db(registerLocation());
            // Asks the server about this very session, so the answer does not rest on what the
            // client was set to do.
            QSqlQuery session = db.run(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"));
            QVERIFY(RecordExists(session));
            QCOMPARE(session.value(0).toBool(), encrypted);
        } else {
            try {
                Connection db(registerLocation());
                QFAIL("the connection opened");
            } catch (const StoreError& error) {
                // Only a part is compared, because libpq puts the host, address and port around
                // its refusal.
                QVERIFY2(error.message().contains(refusal), qPrintable(error.message()));
                // The operator reads the reason, with libpq's text beside it.
                const QString reason = tlsReasonOf(error.message());
                // With an empty says the reason must be empty too; the next check then passes by
                // itself, since every string contains the empty one.
                QVERIFY2(says.isEmpty() ? reason.isEmpty() : reason.contains(says), qPrintable(reason));
                QVERIFY2(error.message().contains(says), qPrintable(error.message()));
            }
        }
        // Asks for growth rather than exactly one more, as libpq may try several addresses for
        // localhost. From 4 to 5 or to 6 counts as reached; 5 and still 5 does not.
        QCOMPARE(connectionsTo(server) > connectionsBefore, reachesServer);
    }

    // libpq's refusals as the servers above gave them, in its English and its Chinese, each told with
    // what is wrong and what to set; texts that are no refusal of TLS are left to the other reasons.
    // No reason ever points at sslmode: verify-full is the only mode the program takes.
    void tlsRefusalsBecomeChineseReasons_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("says");
        // The prefix already quotes "localhost", so taking the first quoted name of the whole text
        // would give localhost where the rows expect other.example.
        const QString english = QStringLiteral("connection to server at \"localhost\" (127.0.0.1), port 5433 failed: ");
        const QString chinese = QStringLiteral("连接到\"localhost\" (127.0.0.1)上的服务器，端口5433失败：");
        const QString caFile = QStringLiteral("/etc/huji/office-ca.crt");
        // Every part of a list must appear in the reason: first what is wrong, then the setting to
        // look at.
        const QStringList noTls = {QStringLiteral("户籍数据库服务器不提供加密连接"), QStringLiteral("ssl=on")};
        const QStringList otherName = {QStringLiteral("证书写的是 other.example，不是这台服务器 localhost 的名称"),
                                       QStringLiteral("[register] 中 host=")};
        const QStringList otherCa = {QStringLiteral("证书不是办公室 CA 签发的"), QStringLiteral("sslrootcert=")};
        const QStringList missing = {QStringLiteral("找不到办公室 CA 证书文件 ") + caFile,
                                     QStringLiteral("[register] 中用 sslrootcert=")};
        const QStringList unreadable = {QStringLiteral("办公室 CA 证书文件 %1 无法读取或不是证书").arg(caFile),
                                        QStringLiteral("[register] 中用 sslrootcert=")};
        QTest::newRow("no TLS") << english + QStringLiteral("server does not support SSL, but SSL was required")
                                << noTls;
        QTest::newRow("no TLS, Chinese") << chinese + QStringLiteral("服务器不支持 SSL, 但是要求使用 SSL") << noTls;
        QTest::newRow("another host's name")
            << english +
                   QStringLiteral("server certificate for \"other.example\" does not match host name \"localhost\"")
            << otherName;
        QTest::newRow("another host's name, Chinese")
            << chinese + QStringLiteral("\"other.example\"的服务器证书与主机名不匹配\"localhost\"") << otherName;
        // libpq's text for a certificate with several names, which it leaves untranslated.
        QTest::newRow("another host's names")
            << english + QStringLiteral(
                             "server certificate for \"other.example\" (and 2 other names) does not match "
                             "host name \"localhost\"")
            << otherName;
        QTest::newRow("another CA") << english + QStringLiteral("SSL error: certificate verify failed") << otherCa;
        QTest::newRow("another CA, Chinese")
            << chinese + QStringLiteral("SSL 错误: certificate verify failed") << otherCa;
        // The text carries libpq's own hint about changing sslmode, so a reason that copied it
        // whole would fail the last check of the test.
        QTest::newRow("CA file missing")
            << english + QStringLiteral(
                             "root certificate file \"%1\" does not exist\nEither provide the file or change "
                             "sslmode to disable server certificate verification.")
                             .arg(caFile)
            << missing;
        // The hint follows after a space here and after a newline in the English row, so the
        // path's end is marked by its closing quote.
        QTest::newRow("CA file missing, Chinese")
            << chinese + QStringLiteral("根认证文件\"%1\"不存在 可以提供这个文件或者将sslmode改为禁用服务器认证检验.")
                             .arg(caFile)
            << missing;
        QTest::newRow("CA file not a certificate")
            << english + QStringLiteral("could not read root certificate file \"%1\": no certificate or crl found")
                             .arg(caFile)
            << unreadable;
        QTest::newRow("CA file not a certificate, Chinese")
            << chinese + QStringLiteral("无法读取根证书文件 \"%1\": no certificate or crl found").arg(caFile)
            << unreadable;
        // An empty list means that tlsReasonOf must return nothing.
        QTest::newRow("server away")
            << QStringLiteral(
                   "connection to server at \"192.168.1.10\", port 5432 failed: Connection refused Is the "
                   "server running on that host and accepting TCP/IP connections?")
            << QStringList();
        QTest::newRow("password refused")
            << english + QStringLiteral("FATAL:  password authentication failed for user \"huji\"") << QStringList();
        // Mentions SSL without being a refusal, so that word alone must not produce a reason.
        QTest::newRow("encrypted connection lost")
            << QStringLiteral("SSL SYSCALL error: EOF detected") << QStringList();
    }

    void tlsRefusalsBecomeChineseReasons() {
        QFETCH(QString, text);
        QFETCH(QStringList, says);
        const QString reason = tlsReasonOf(text);
        // Checks both directions: a refusal without a reason fails, and so does a reason for an
        // unrelated text. For an empty list the loop below has nothing to do.
        QCOMPARE(reason.isEmpty(), says.isEmpty());
        for (const QString& part : says) {
            QVERIFY2(reason.contains(part), qPrintable(reason));
        }
        QVERIFY2(!reason.contains(QStringLiteral("sslmode")), qPrintable(reason));
    }
};

HUJI_TEST_MAIN(TlsTest)
#include "tst_tls.moc"
