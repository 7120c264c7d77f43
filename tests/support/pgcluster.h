#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace huji::test {

// A throwaway PostgreSQL server of a test's own, in a temporary folder: made with initdb, run with
// pg_ctl (as the postgres user when the test runs as root, for the server refuses to run as root),
// stopped at once and removed when it goes, whatever the test did; a test that dies without running
// its destructors has it stopped and removed a moment later.
class PgCluster {
  public:
    struct Options {
        // 127.0.0.1 on a free port besides the Unix socket; false: the Unix socket alone.
        bool tcp = true;
        // TLS with these PEM files when both are given; without them the server offers none.
        QString certificate;
        QString key;
        // pg_hba.conf, one line each, after the superuser's own: it comes in over the Unix socket
        // without a password, so that the cluster can always be administered.
        QStringList hba;
        QString superuser = QStringLiteral("huji");
        // Further server settings, "name=value" as postgres -c takes them.
        QStringList settings;
        // Set: the cluster is a streaming standby of that running cluster, made from its base backup.
        const PgCluster* standbyOf = nullptr;
    };

    // Whether PostgreSQL's server programs are installed.
    static bool installed();

    explicit PgCluster(Options options);
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;
    ~PgCluster();

    // Makes the cluster and starts its server, once; false, with failure() saying why, when it cannot.
    bool start();
    // Stops the server at once (-m immediate); nothing when it is not running.
    void stop();
    // Kills the server's postmaster outright (SIGKILL), as when its machine dies.
    bool kill();
    // Makes a standby the primary; true once it takes writes.
    bool promote();

    QString socketDirectory() const { return directory_.path(); }
    // The TCP port, or the number in the Unix socket's name when there is no TCP port.
    int port() const { return port_; }
    QString superuser() const { return options_.superuser; }
    // Runs the SQL through psql as the superuser over the Unix socket; what it printed, unaligned and
    // without headers, or nothing (failure() says why) when it failed.
    std::optional<QString> psql(const QString& sql, const QString& database = QStringLiteral("postgres"));
    // What the server has written to its log so far.
    QString log() const;
    QString failure() const { return failure_; }

  private:
    QString path(const QString& name) const;
    bool run(const QStringList& command, bool asOwner);
    bool giveToOwner(const QString& path);
    bool copyTlsFiles();
    bool writeConfiguration();
    bool writeHba();
    QStringList stopCommand() const;
    bool watchOverServer();
    bool makeDataFolder(const QString& programs);

    Options options_;
    QTemporaryDir directory_;
    int port_ = 5432;
    bool running_ = false;
    QString output_;
    QString failure_;
};

}  // namespace huji::test
