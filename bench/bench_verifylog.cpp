// huji --verify-log on a register with 10^3 and 10^6 log rows, paired with a bare program that walks
// the same rows with SQLite's C interface and works out the same BLAKE2b chain with libsodium.
#include <benchmark/benchmark.h>
#include <sodium.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <string>

#include "app/verifylog.h"
#include "paired.h"
#include "registers.h"
#include "store/paths.h"

using namespace huji;

namespace {

// Adds the length, then the bytes: 300 bytes of text are preceded by 00 00 01 2C. The length keeps
// field borders in the hash, so "ab", "c" and "a", "bc" give different content. An empty field
// adds four zero bytes.
void appendField(std::string& content, const char* text, int bytes) {
    const auto length = static_cast<quint32>(bytes);
    const char prefix[4] = {static_cast<char>(length >> 24U), static_cast<char>(length >> 16U),
                            static_cast<char>(length >> 8U), static_cast<char>(length)};
    content.append(prefix, sizeof prefix);
    content.append(text, static_cast<std::size_t>(bytes));
}

// The chain as the program hashes it: the previous row's hash, then every field but the hash, each
// in UTF-8 behind its length as four big-endian bytes. True when every row holds its hash.
bool bareVerify(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT 序号, 时间, 排序时间, 用户, 工作站, 操作, 对象, 相关对象, 详情, 哈希 FROM 操作日志 "
                       "ORDER BY rowid",
                       -1, &rows, nullptr);
    unsigned char previous[crypto_generichash_BYTES] = {};
    // Zero for the first row, so its hash covers no previous one.
    std::size_t previousBytes = 0;
    std::string content;
    // Sequence numbers must run 1, 2, 3 in rowid order; a gap or a repeat ends the walk. A log
    // without rows counts as intact.
    sqlite3_int64 expected = 1;
    bool intact = true;
    while (intact && sqlite3_step(rows) == SQLITE_ROW) {
        const sqlite3_int64 sequence = sqlite3_column_int64(rows, 0);
        const std::string number = std::to_string(sequence);
        content.clear();
        appendField(content, number.data(), static_cast<int>(number.size()));
        for (int column = 1; column <= 8; ++column) {
            // The text is fetched before its byte count, so the count is that of the UTF-8 form.
            // NULL comes back as a null pointer with 0 bytes and is hashed like an empty field.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, column));
            appendField(content, text == nullptr ? "" : text, sqlite3_column_bytes(rows, column));
        }
        unsigned char hash[crypto_generichash_BYTES];
        crypto_generichash_state state;
        crypto_generichash_init(&state, nullptr, 0, sizeof hash);
        // Must run before the check below, which overwrites `previous` with this row's stored
        // hash. Two updates hash the same as one over the joined bytes.
        crypto_generichash_update(&state, previous, previousBytes);
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(content.data()), content.size());
        crypto_generichash_final(&state, hash, sizeof hash);
        const auto* stored = reinterpret_cast<const char*>(sqlite3_column_text(rows, 9));
        std::size_t storedBytes = 0;
        // The order matters: the null test protects the decoding, and the decoded length is tested
        // before the comparison, since a shorter hexadecimal text also decodes. A row that passes
        // leaves its hash in `previous` for the next one.
        intact =
            sequence == expected && stored != nullptr &&
            sodium_hex2bin(previous, sizeof previous, stored, static_cast<std::size_t>(sqlite3_column_bytes(rows, 9)),
                           nullptr, &storedBytes, nullptr) == 0 &&
            storedBytes == sizeof hash && sodium_memcmp(previous, hash, sizeof hash) == 0;
        previousBytes = storedBytes;
        ++expected;
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return intact;
}

void BM_VerifyLog(benchmark::State& state) {
    const int logRows = static_cast<int>(state.range(0));
    // The benchmark's argument is the number of log rows; the persons stay at 1000.
    bench::registerWithLog(1000, logRows);
    const QString path = store::registerPath();
    QString said;
    QTextStream out(&said);
    bench::comparePaired(
        state,
        [&] {
            // The stream appends to this string, so without clearing it the reports of earlier
            // calls would pile up in the error message.
            said.clear();
            if (verifyLog({path}, out) != 0) {
                state.SkipWithError(qPrintable(said));
            }
        },
        [&] {
            if (!bareVerify(path)) {
                state.SkipWithError("the bare walk found the chain broken");
            }
        });
}
BENCHMARK(BM_VerifyLog)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Comes before any hashing. libsodium returns 0 on success and 1 when it was already
    // initialized, so only a negative value is a failure.
    if (sodium_init() < 0) {
        return 1;
    }
    return bench::runBenchmarks(argc, argv);
}
