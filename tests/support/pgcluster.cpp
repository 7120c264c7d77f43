/*
 * Runs a private PostgreSQL server in a temporary folder by driving initdb or pg_basebackup,
 * pg_ctl and psql as child processes. start() does the work in a fixed order: port, folder
 * ownership, watcher, data folder, TLS files, configuration, then the server itself. Those
 * commands go through run(), which keeps their output in output_ and the reason of a failure in
 * failure_; the watcher is started apart from it, detached. running_ tells stop() and kill()
 * whether there may be a server to end.
 */
#include "support/pgcluster.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QVersionNumber>
#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace huji::test {

namespace {

// Longer than the 60 seconds pg_ctl is told to wait, so pg_ctl can give up by itself and say why
// before run() does.
constexpr int kCommandTimeoutMs = 120000;
const QString kServerOwner = QStringLiteral("postgres");

// Debian keeps each major version's server programs in a folder of its own; elsewhere they are on the PATH.
QString serverPrograms() {
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList installed = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Newest first, compared as version numbers: as text, 9.6 would come before 16.
    std::sort(installed.begin(), installed.end(), [](const QString& a, const QString& b) {
        return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
    });
    for (const QString& version : installed) {
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        // A version's folder may hold client programs alone, so initdb is what shows that a server
        // is installed.
        if (QFile::exists(bin + QStringLiteral("/initdb"))) {
            return bin;
        }
    }
    const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    return initdb.isEmpty() ? QString() : QFileInfo(initdb).absolutePath();
}

bool asRoot() {
    return ::geteuid() == 0;
}

// The server refuses to run as root: the tests run as root run its programs as its own user.
QStringList byOwner(const QStringList& command) {
    if (!asRoot()) {
        return command;
    }
    // The "--" ends runuser's own options, so that a following -D or -m reaches the command.
    return QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), kServerOwner, QStringLiteral("--")} + command;
}

// A port nobody listens on now; the server takes it a moment later.
int freePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0) {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // The address was given port 0, so the kernel picks a free port in bind() and getsockname()
    // tells which. Any failure leaves 0, which start() refuses.
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(probe);
    return port;
}

// The server's own settings, whatever libpq variables the test runs with (scripts/with-postgresql
// sets some for its cluster).
QProcessEnvironment ownEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // keys() returns a list of its own, so removing entries inside the loop does not disturb it.
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1String("PG"))) {
            environment.remove(name);
        }
    }
    return environment;
}

// Quotes a value for postgresql.conf, where a quote inside is doubled: it's becomes 'it''s'. The
// parameter is a copy, so replace() leaves the caller's string alone.
QString quoted(QString value) {
    return QLatin1Char('\'') + value.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The mode decides what happens to existing text: Append keeps it, Truncate replaces it. The flush
// brings a write error, such as a full disk, into the result.
bool append(const QString& path, const QString& text, QIODevice::OpenMode mode) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | mode) && file.write(text.toUtf8()) >= 0 && file.flush();
}

}  // namespace

bool PgCluster::installed() {
    return !serverPrograms().isEmpty();
}

// The folder also holds the server's Unix socket, and the system limits a socket path to about a
// hundred bytes, so this template has to stay short.
PgCluster::PgCluster(Options options)
    : options_(std::move(options)), directory_(QDir::tempPath() + QStringLiteral("/huji-pg-XXXXXX")) {}

// The body runs before the members are destroyed, so the server is stopped while its folder still
// exists.
PgCluster::~PgCluster() {
    stop();
}

QString PgCluster::path(const QString& name) const {
    return QDir(directory_.path()).filePath(name);
}

bool PgCluster::run(const QStringList& command, bool asOwner) {
    const QStringList line = asOwner ? byOwner(command) : command;
    QProcess process;
    process.setProcessEnvironment(ownEnvironment());
    process.start(line.first(), line.mid(1));
    const bool finished = process.waitForFinished(kCommandTimeoutMs);
    output_ = QString::fromUtf8(process.readAllStandardOutput());
    // Success needs all three: finished in time, no crash, exit code 0. A command that runs out of
    // time is killed when process goes out of scope.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString why =
            process.error() == QProcess::UnknownError ? QString() : process.errorString() + QLatin1Char(' ');
        // One arg() call with all four texts fills the places in a single pass, so a "%1" inside a
        // command or its output is left as it is.
        failure_ =
            QStringLiteral("%1: %2%3%4")
                .arg(line.join(QLatin1Char(' ')), why, QString::fromUtf8(process.readAllStandardError()), output_);
        return false;
    }
    return true;
}

// Changes the owner of the target alone, not of what lies in it, so the folder is handed over
// while still empty and each copied file separately. Without root the server runs as the test's
// user and nothing has to change.
bool PgCluster::giveToOwner(const QString& target) {
    if (!asRoot()) {
        return true;
    }
    const passwd* owner = ::getpwnam(kServerOwner.toLatin1().constData());
    if (owner == nullptr || ::chown(QFile::encodeName(target).constData(), owner->pw_uid, owner->pw_gid) != 0) {
        failure_ = QStringLiteral("cannot give %1 to the user %2").arg(target, kServerOwner);
        return false;
    }
    return true;
}

// The server reads its key only when the key is its own and nobody else may read it.
bool PgCluster::copyTlsFiles() {
    const QString certificate = path(QStringLiteral("server.crt"));
    const QString key = path(QStringLiteral("server.key"));
    if (!QFile::copy(options_.certificate, certificate) || !QFile::copy(options_.key, key) ||
        !QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner)) {
        failure_ = QStringLiteral("cannot copy %1 and %2 for the server").arg(options_.certificate, options_.key);
        return false;
    }
    return giveToOwner(certificate) && giveToOwner(key);
}

bool PgCluster::writeConfiguration() {
    // These lines go after those already in postgresql.conf, and PostgreSQL takes the last value
    // given for a name. So they override initdb's defaults, or on a standby the primary's port and
    // socket folder copied with the backup, and options_.settings can override them in turn. An
    // empty listen_addresses leaves the Unix socket as the one way in.
    QStringList lines = {
        QStringLiteral("listen_addresses = %1").arg(quoted(options_.tcp ? QStringLiteral("127.0.0.1") : QString())),
        QStringLiteral("port = %1").arg(port_),
        QStringLiteral("unix_socket_directories = %1").arg(quoted(directory_.path())), QStringLiteral("fsync = off")};
    if (!options_.certificate.isEmpty() && !options_.key.isEmpty()) {
        lines << QStringLiteral("ssl = on")
              << QStringLiteral("ssl_cert_file = %1").arg(quoted(path(QStringLiteral("server.crt"))))
              << QStringLiteral("ssl_key_file = %1").arg(quoted(path(QStringLiteral("server.key"))));
    }
    for (const QString& setting : options_.settings) {
        const qsizetype equals = setting.indexOf(QLatin1Char('='));
        // Refuses both "name" and "=value". The split is at the first equals sign, so a=b=c
        // becomes a = 'b=c'.
        if (equals <= 0) {
            failure_ = QStringLiteral("a server setting is name=value, not %1").arg(setting);
            return false;
        }
        lines << QStringLiteral("%1 = %2").arg(setting.left(equals).trimmed(), quoted(setting.mid(equals + 1)));
    }
    if (!append(path(QStringLiteral("data/postgresql.conf")), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'),
                QIODevice::Append)) {
        failure_ = QStringLiteral("cannot write the server's settings");
        return false;
    }
    return true;
}

// Replaces the rules that came with the data folder. PostgreSQL uses the first line that matches,
// so the superuser's socket access comes before the caller's rules and they cannot lock psql()
// out. "all" does not cover replication, hence the second line.
bool PgCluster::writeHba() {
    // The superuser also streams a standby's copy.
    const QStringList lines = QStringList{QStringLiteral("local all %1 trust").arg(options_.superuser),
                                          QStringLiteral("local replication %1 trust").arg(options_.superuser)} +
                              options_.hba;
    if (!append(path(QStringLiteral("data/pg_hba.conf")), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'),
                QIODevice::Truncate)) {
        failure_ = QStringLiteral("cannot write pg_hba.conf");
        return false;
    }
    return true;
}

bool PgCluster::start() {
    const QString programs = serverPrograms();
    if (programs.isEmpty() || !directory_.isValid() || running_) {
        failure_ = QStringLiteral("no PostgreSQL server programs, no temporary folder, or already started");
        return false;
    }
    // Without TCP, port_ keeps its value and merely numbers the socket file in the cluster's own
    // folder, where no other server can clash with it.
    if (options_.tcp) {
        port_ = freePort();
    }
    // Each step relies on those before it. The owner must have the folder before initdb creates
    // the data folder in it, and the configuration is written last because initdb and
    // pg_basebackup want an empty or absent target and bring their own files. The watcher starts
    // before there is any server to leave behind.
    const bool ready = port_ > 0 && giveToOwner(directory_.path()) && watchOverServer() && makeDataFolder(programs) &&
                       (options_.certificate.isEmpty() || options_.key.isEmpty() || copyTlsFiles()) &&
                       writeConfiguration() && writeHba();
    if (!ready) {
        return false;
    }
    // From here on a server may be up, even when pg_ctl gives up waiting for it.
    running_ = true;
    // -w waits until the server takes connections, so psql() can follow at once. On failure
    // running_ stays true, and the destructor still tries to stop what may have come up.
    if (!run({programs + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), path(QStringLiteral("data")),
              QStringLiteral("-l"), path(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("-t"),
              QStringLiteral("60"), QStringLiteral("start")},
             true)) {
        failure_ += QStringLiteral("\n") + log();
        return false;
    }
    return true;
}

// A standby begins as its primary's base backup, told (-R) to stream from it.
bool PgCluster::makeDataFolder(const QString& programs) {
    if (options_.standbyOf != nullptr) {
        const PgCluster& primary = *options_.standbyOf;
        // The primary has to be running at this point. The standby takes over its roles, so this
        // cluster's own superuser option must name a role that exists there.
        return run({programs + QStringLiteral("/pg_basebackup"), QStringLiteral("-h"), primary.socketDirectory(),
                    QStringLiteral("-p"), QString::number(primary.port()), QStringLiteral("-U"), primary.superuser(),
                    QStringLiteral("-D"), path(QStringLiteral("data")), QStringLiteral("-R"), QStringLiteral("-X"),
                    QStringLiteral("stream"), QStringLiteral("--no-sync")},
                   true);
    }
    // The fixed locale and encoding keep sorting and text handling independent of the machine's
    // settings.
    return run({programs + QStringLiteral("/initdb"), QStringLiteral("-D"), path(QStringLiteral("data")),
                QStringLiteral("-U"), options_.superuser, QStringLiteral("--auth=trust"), QStringLiteral("-E"),
                QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
               true);
}

bool PgCluster::kill() {
    QFile pidFile(path(QStringLiteral("data/postmaster.pid")));
    if (!running_ || !pidFile.open(QIODevice::ReadOnly)) {
        failure_ = QStringLiteral("no server is running");
        return false;
    }
    const pid_t postmaster = QString::fromLatin1(pidFile.readLine()).trimmed().toInt();
    // The pid is the first line of postmaster.pid. An unreadable line gives 0, and kill() with 0
    // would signal the test's own process group, hence the check. The "::" is needed because this
    // method hides the system call of the same name.
    if (postmaster <= 0 || ::kill(postmaster, SIGKILL) != 0) {
        failure_ = QStringLiteral("cannot kill the postmaster %1").arg(postmaster);
        return false;
    }
    running_ = false;
    return true;
}

bool PgCluster::promote() {
    // Waits for the promotion to finish, so that writes through psql() can follow.
    return run({serverPrograms() + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), path(QStringLiteral("data")),
                QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("promote")},
               true);
}

void PgCluster::stop() {
    if (!running_) {
        return;
    }
    // Cleared before the command runs, so a stop that fails is not tried again by the destructor.
    running_ = false;
    run(stopCommand(), true);
}

QStringList PgCluster::stopCommand() const {
    // Immediate mode skips the shutdown checkpoint, which is no loss as the data is thrown away.
    // -w returns once the server is gone, so its folder can be removed after it. The watcher runs
    // this same command.
    return {serverPrograms() + QStringLiteral("/pg_ctl"),
            QStringLiteral("-D"),
            path(QStringLiteral("data")),
            QStringLiteral("-m"),
            QStringLiteral("immediate"),
            QStringLiteral("-w"),
            QStringLiteral("stop")};
}

// A test that dies (a crash, the kill of a timeout) runs no destructor: a watcher of its own, outside
// the test, stops the server and removes the folder once the test is gone, and ends by itself as soon
// as the folder is gone.
bool PgCluster::watchOverServer() {
    // kill -0 sends no signal and just asks whether the process exists; it is asked once a second.
    // A folder still there after the loop means the test ended without its destructor.
    static const QString watcher = QStringLiteral(
        "test=$1; folder=$2; shift 2; "
        "while kill -0 \"$test\" 2>/dev/null && [ -d \"$folder\" ]; do sleep 1; done; "
        "if [ -d \"$folder\" ]; then \"$@\" >/dev/null 2>&1; rm -rf \"$folder\"; fi");
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    // After -c and the script, the next word becomes $0, the test's pid $1 and the folder $2. Once
    // those two are shifted away, "$@" is the stop command. Under root that command alone goes
    // through runuser, so the watcher itself can still remove files of the server's user.
    process.setArguments(QStringList{QStringLiteral("-c"), watcher, QStringLiteral("pgcluster-watcher"),
                                     QString::number(::getpid()), directory_.path()} +
                         byOwner(stopCommand()));
    process.setProcessEnvironment(ownEnvironment());
    // Nothing of the test's output stays open in it: CTest waits for that output to end.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        failure_ = QStringLiteral("cannot start the watcher of the server: %1").arg(process.errorString());
        return false;
    }
    return true;
}

std::optional<QString> PgCluster::psql(const QString& sql, const QString& database) {
    // Runs as the test's own user, whom the trust rule lets in as superuser over the socket. -X
    // leaves out the user's psqlrc, and -A with -t prints bare rows, columns parted by "|".
    const bool ran =
        run({serverPrograms() + QStringLiteral("/psql"), QStringLiteral("-X"), QStringLiteral("-q"),
             QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
             QStringLiteral("-h"), directory_.path(), QStringLiteral("-p"), QString::number(port_),
             QStringLiteral("-U"), options_.superuser, QStringLiteral("-d"), database, QStringLiteral("-c"), sql},
            false);
    if (!ran) {
        // No value means the command failed; an empty string means it ran and printed nothing.
        return std::nullopt;
    }
    // The rows as psql printed them, without the line end after the last.
    QString rows = output_;
    // Takes off one line end and no more, so an empty last row survives: "a\n\n" becomes "a\n".
    if (rows.endsWith(QLatin1Char('\n'))) {
        rows.chop(1);
    }
    return rows;
}

QString PgCluster::log() const {
    QFile file(path(QStringLiteral("server.log")));
    // Empty when the log cannot be opened, so start() can add it to its message even if the server
    // never got as far as writing one.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace huji::test
