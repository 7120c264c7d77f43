// The database work of one handler at register sizes of 10^3 to 10^6 persons, the look-up paired
// with the bare SQLite C interface doing the same open, find and close.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sodium.h>
#include <sqlite3.h>

#include <QCoreApplication>

#include "paired.h"
#include "registers.h"
#include "store/connection.h"
#include "store/operations.h"
#include "store/paths.h"
#include "store/persons.h"
#include "store/settings.h"

using namespace huji;

namespace {

// Called through Apply: one run is registered per register size, and the benchmark reads its size
// back as state.range(0).
void sizes(benchmark::internal::Benchmark* b) {
    for (int persons : {1000, 10000, 100000, 1000000}) {
        b->Arg(persons);
    }
}

// OpenDatabase, look up one identity card number, let go: what a verification screen does.
void BM_IdentityLookupHandler(benchmark::State& state) {
    const int persons = static_cast<int>(state.range(0));
    // Built ahead of the loop, because the library times what runs inside `for (auto _ : state)`
    // and the register's making must stay out of the figure.
    bench::registerWithPersons(persons);
    const QString id = bench::middlePerson(persons);
    for (auto _ : state) {
        // The connection lives for one iteration, so opening it and letting it go are timed
        // together with the find.
        store::Connection db = store::OpenDatabase();
        auto found = store::persons::find(db, id);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_IdentityLookupHandler)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// The same look-up on the bare C interface: open the file, find the row, read its columns, close.
bool bareIdentityLookup(const QByteArray& path, const QByteArray& id) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open usually still hands back a handle that has to be closed, and closing a
        // null one does nothing.
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* lookup = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT 姓名, 身份证号, 与户主关系, 性别, 出生地, 民族, 籍贯, 出生日期, 文化程度, 婚姻状况, "
                       "工作单位, 职业, 户号, 迁入日期, 何地迁入, 是否已迁出 FROM 人口表 WHERE 身份证号 = ?",
                       -1, &lookup, nullptr);
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so id has to stay
    // unchanged until the statement is finalized below. The length is in bytes, not characters.
    sqlite3_bind_text(lookup, 1, id.constData(), static_cast<int>(id.size()), SQLITE_STATIC);
    const bool found = sqlite3_step(lookup) == SQLITE_ROW;
    // Column values exist only after SQLITE_ROW, so `found` keeps the loop from starting when
    // there is no row. With a row it fetches all 16 selected columns as text.
    for (int column = 0; found && column < sqlite3_column_count(lookup); ++column) {
        benchmark::DoNotOptimize(sqlite3_column_text(lookup, column));
    }
    // The statement goes before the connection: sqlite3_close refuses with SQLITE_BUSY while a
    // statement is still open, and the handle would leak.
    sqlite3_finalize(lookup);
    sqlite3_close(db);
    return found;
}

void BM_IdentityLookupPaired(benchmark::State& state) {
    const int persons = static_cast<int>(state.range(0));
    bench::registerWithPersons(persons);
    const QString id = bench::middlePerson(persons);
    // Both conversions to UTF-8 are made once out here, so the bare side is not charged for them
    // on each call.
    const QByteArray path = store::registerPath().toUtf8();
    const QByteArray bareId = id.toUtf8();
    bench::comparePaired(
        state,
        [&] {
            store::Connection db = store::OpenDatabase();
            benchmark::DoNotOptimize(store::persons::find(db, id));
        },
        [&] { benchmark::DoNotOptimize(bareIdentityLookup(path, bareId)); });
}
BENCHMARK(BM_IdentityLookupPaired)->Apply(sizes)->Unit(benchmark::kMicrosecond)->Iterations(2001);

// What keeping the file's connection would save: the bare look-up that opens the file each time
// beside the same look-up on one connection kept open.
void BM_IdentityLookupBareOpenVersusKept(benchmark::State& state) {
    const int persons = static_cast<int>(state.range(0));
    bench::registerWithPersons(persons);
    const QByteArray path = store::registerPath().toUtf8();
    const QByteArray id = bench::middlePerson(persons).toUtf8();
    // Opened before the pairs and closed after them, so the second side pays for no open or close.
    // SQLite also reads the schema when a fresh connection first needs it, a cost the first side
    // meets on every call and this connection meets once.
    sqlite3* kept = nullptr;
    sqlite3_open_v2(path.constData(), &kept, SQLITE_OPEN_READWRITE, nullptr);
    bench::comparePaired(
        state, [&] { benchmark::DoNotOptimize(bareIdentityLookup(path, id)); },
        [&] {
            sqlite3_stmt* lookup = nullptr;
            // Prepared and finalized on each call, as in bareIdentityLookup, so that compiling the
            // statement weighs on both sides.
            sqlite3_prepare_v2(
                kept,
                "SELECT 姓名, 身份证号, 与户主关系, 性别, 出生地, 民族, 籍贯, 出生日期, 文化程度, "
                "婚姻状况, 工作单位, 职业, 户号, 迁入日期, 何地迁入, 是否已迁出 FROM 人口表 WHERE 身份证号 = ?",
                -1, &lookup, nullptr);
            sqlite3_bind_text(lookup, 1, id.constData(), static_cast<int>(id.size()), SQLITE_STATIC);
            benchmark::DoNotOptimize(sqlite3_step(lookup));
            sqlite3_finalize(lookup);
        });
    sqlite3_close(kept);
}
BENCHMARK(BM_IdentityLookupBareOpenVersusKept)->Apply(sizes)->Unit(benchmark::kMicrosecond)->Iterations(2001);

// On a server: the handler (its connection kept between handlers) beside bare libpq on one
// connection kept open, running the same look-up with its value bound.
void BM_IdentityLookupServerPaired(benchmark::State& state) {
    // SkipWithError only marks the run as failed and does not leave the function, so the return is
    // needed to keep a file-backed run from going on to libpq.
    if (!bench::onServer()) {
        state.SkipWithError("a server's look-up: HUJI_BENCH_BACKEND=postgresql");
        return;
    }
    const int persons = static_cast<int>(state.range(0));
    bench::registerWithPersons(persons);
    const QString id = bench::middlePerson(persons);
    const QByteArray bareId = id.toUtf8();
    // Just the database name is given; libpq takes host, port and user from its environment
    // variables or its defaults.
    const QByteArray conninfo = QStringLiteral("dbname=%1").arg(store::registerSettings().dbname).toUtf8();
    PGconn* bare = PQconnectdb(conninfo.constData());
    // Holds a pointer into bareId, which therefore has to outlive the comparison.
    const char* values[] = {bareId.constData()};
    bench::comparePaired(
        state,
        [&] {
            store::Connection db = store::OpenDatabase();
            benchmark::DoNotOptimize(store::persons::find(db, id));
        },
        [&] {
            // The null arrays leave the parameter's type to the server and send its value as
            // null-terminated text; the last 0 asks for text results.
            PGresult* found = PQexecParams(bare,
                                           "SELECT 姓名, 身份证号, 与户主关系, 性别, 出生地, 民族, 籍贯, 出生日期, "
                                           "文化程度, 婚姻状况, 工作单位, 职业, 户号, 迁入日期, 何地迁入, 是否已迁出 "
                                           "FROM 人口表 WHERE 身份证号 = $1",
                                           1, nullptr, values, nullptr, nullptr, 0);
            // The row count is tested first, so an empty result is never asked for row 0. The
            // values belong to the result and are gone after PQclear.
            for (int column = 0; PQntuples(found) > 0 && column < PQnfields(found); ++column) {
                benchmark::DoNotOptimize(PQgetvalue(found, 0, column));
            }
            PQclear(found);
        });
    PQfinish(bare);
}
BENCHMARK(BM_IdentityLookupServerPaired)->Apply(sizes)->Unit(benchmark::kMicrosecond)->Iterations(2001);

// One connection serves all iterations, so the difference from BM_IdentityLookupHandler is what
// opening and letting go cost per look-up.
void BM_IdentityLookupOpenConnection(benchmark::State& state) {
    const int persons = static_cast<int>(state.range(0));
    bench::registerWithPersons(persons);
    const QString id = bench::middlePerson(persons);
    store::Connection db = store::OpenDatabase();
    for (auto _ : state) {
        auto found = store::persons::find(db, id);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_IdentityLookupOpenConnection)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// "创建新户": the household and its head in one transaction, on a connection of its own.
void BM_CreateHouseholdWithHead(benchmark::State& state) {
    const int persons = static_cast<int>(state.range(0));
    bench::registerWithPersons(persons);
    // Static, because the library may call this function several times while it settles the
    // iteration count, and again for each size. A counter starting over would repeat household and
    // identity numbers already registered.
    static int serial = 0;
    for (auto _ : state) {
        const QString number = QStringLiteral("B-%1").arg(serial);
        // The increment comes with the second use, so both numbers share a serial: B-0 goes with
        // BID0, then B-1 with BID1.
        const QString id = QStringLiteral("BID%1").arg(serial++);
        store::Connection db = store::OpenDatabase();
        store::operations::createHousehold(db, bench::actor(), bench::newHousehold(number), bench::newHead(id, number));
    }
}
BENCHMARK(BM_CreateHouseholdWithHead)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// Bare libpq doing the same transaction on one connection kept open: the two checks, the two rows,
// the log's turn, its last row and the new one with its BLAKE2b link, each statement with its values.
class BareRegistration {
  public:
    // The connection is borrowed: the caller opens it, keeps it open while this object is in use
    // and finishes it.
    explicit BareRegistration(PGconn* connection) : connection_(connection) {}

    void registerHousehold(const QByteArray& number, const QByteArray& id) {
        // Under READ COMMITTED each statement sees what was committed before it began. The read of
        // the last log row thus sees a row committed while this transaction waited for the lock;
        // one snapshot for the whole transaction could miss it.
        run("BEGIN ISOLATION LEVEL READ COMMITTED", {});
        // run() clears both answers without looking at the rows, so the checks add their round
        // trips but decide nothing here.
        run("SELECT 1 FROM 户口表 WHERE 户号 = $1", {number});
        run("SELECT 1 FROM 人口表 WHERE 身份证号 = $1", {id});
        run("INSERT INTO 户口表 (户别, 户主姓名, 户号, 住址, 登记日期, 迁入日期, 何地迁入, 是否已迁出) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
            {"农业户口", "新户主", number, "新址", "2026-12-22", "", "", "否"});
        run("INSERT INTO 人口表 (姓名, 身份证号, 与户主关系, 性别, 出生地, 民族, 籍贯, 出生日期, 文化程度, 婚姻状况, "
            "工作单位, 职业, 户号, 迁入日期, 何地迁入, 是否已迁出) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16)",
            {"新户主", id, "户主", "", "", "", "", "", "", "", "", "", number, "", "", "否"});
        // Taken before the last row is read, so that two writers using this key cannot continue
        // from the same row. The lock belongs to the transaction and is released when it ends.
        run("SELECT pg_advisory_xact_lock(1752525417)", {});
        PGresult* last = exec("SELECT 序号, 哈希 FROM 操作日志 ORDER BY 行号 DESC LIMIT 1", {});
        // An empty log gives an empty previous hash and serial 1; a last row numbered 41 gives its
        // hash and serial 42. The QByteArrays copy the text, which is why the result can be
        // cleared right after.
        const QByteArray previous = PQntuples(last) > 0 ? QByteArray(PQgetvalue(last, 0, 1)) : QByteArray();
        const QByteArray serial =
            QByteArray::number(PQntuples(last) > 0 ? QByteArray(PQgetvalue(last, 0, 0)).toLongLong() + 1 : 1);
        PQclear(last);
        const QByteArray details = "户别：农业户口，户主姓名：新户主，户号：" + number + "；户主：新户主 " + id;
        unsigned char link[crypto_generichash_BYTES];
        const QByteArray linked = previous + serial + number + id + details;
        // Hashed without a key. The 32 bytes are stored below as 64 hexadecimal digits.
        crypto_generichash(link, sizeof link, reinterpret_cast<const unsigned char*>(linked.constData()),
                           static_cast<unsigned long long>(linked.size()), nullptr, 0);
        // now() stands still within a transaction, so both times name the same instant, its start,
        // the second one with microseconds.
        run("INSERT INTO 操作日志 (序号, 时间, 排序时间, 用户, 工作站, 操作, 对象, 相关对象, 详情, 哈希) "
            "VALUES ($1, to_char(now(), 'YYYY-MM-DD HH24:MI:SS'), to_char(now(), 'YYYY-MM-DD HH24:MI:SS.US'), $2, "
            "$3, $4, $5, $6, $7, $8)",
            {serial, "admin", "bench", "创建新户", number, id, details,
             QByteArray(reinterpret_cast<const char*>(link), sizeof link).toHex()});
        run("COMMIT", {});
    }

  private:
    // Sends one statement with its values as text; the caller must clear the result. The pointers
    // borrow from values, which outlives this blocking call. An empty QByteArray still yields a
    // valid pointer, so it arrives as an empty string and not as NULL.
    PGresult* exec(const char* statement, const QList<QByteArray>& values) {
        std::vector<const char*> pointers;
        for (const QByteArray& value : values) {
            pointers.push_back(value.constData());
        }
        return PQexecParams(connection_, statement, static_cast<int>(pointers.size()), nullptr, pointers.data(),
                            nullptr, nullptr, 0);
    }
    void run(const char* statement, const QList<QByteArray>& values) {
        PGresult* result = exec(statement, values);
        // BEGIN, INSERT and COMMIT answer COMMAND_OK, a SELECT answers TUPLES_OK even without
        // rows. After a failure the message is printed and the sequence goes on; the server
        // refuses the statements that follow, and COMMIT then rolls back.
        if (PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s: %s\n", statement, PQresultErrorMessage(result));
        }
        PQclear(result);
    }

    PGconn* connection_;
};

// On a server: creating a household with its head through the operation (its connection kept)
// beside bare libpq doing the same transaction.
void BM_CreateHouseholdServerPaired(benchmark::State& state) {
    if (!bench::onServer()) {
        state.SkipWithError("a server's registration: HUJI_BENCH_BACKEND=postgresql");
        return;
    }
    const int persons = static_cast<int>(state.range(0));
    bench::registerWithPersons(persons);
    const QByteArray conninfo = QStringLiteral("dbname=%1").arg(store::registerSettings().dbname).toUtf8();
    PGconn* bare = PQconnectdb(conninfo.constData());
    BareRegistration registration(bare);
    // Shared by both sides and kept across sizes: a call that finds 7 registers P-7 or Q-7,
    // depending on its side, and leaves 8, so no number comes up twice in the process.
    static int serial = 0;
    bench::comparePaired(
        state,
        [&] {
            const QString number = QStringLiteral("P-%1").arg(serial);
            const QString id = QStringLiteral("PID%1").arg(serial++);
            store::Connection db = store::OpenDatabase();
            store::operations::createHousehold(db, bench::actor(), bench::newHousehold(number),
                                               bench::newHead(id, number));
        },
        [&] {
            const QByteArray number = QStringLiteral("Q-%1").arg(serial).toUtf8();
            const QByteArray id = QStringLiteral("QID%1").arg(serial++).toUtf8();
            registration.registerHousehold(number, id);
        });
    PQfinish(bare);
}
BENCHMARK(BM_CreateHouseholdServerPaired)->Apply(sizes)->Unit(benchmark::kMicrosecond)->Iterations(501);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
