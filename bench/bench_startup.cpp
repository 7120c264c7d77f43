// Start-up: the program as it is built, from a process's start to its painted login dialog (and to
// the first line of its main()), beside a bare Qt program of its own that paints a dialog of the same
// make; and what the program holds in memory while its main window sits idle after admin's login,
// beside what the bare dialog holds.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "paired.h"
#include "registers.h"
#include "shell/fonts.h"

using namespace huji;

namespace {

const QString kProbe = QStringLiteral(HUJI_STARTUP_PROBE_PROGRAM);
const QString kBare = QStringLiteral(HUJI_BARE_DIALOG_PROGRAM);
const QString kAdminPassword = QStringLiteral("bench-admin");

// The probe keeps its register beside itself; the first start makes it with admin's password.
QProcessEnvironment probeEnvironment(const QString& login = QString()) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HUJI_INITIAL_ADMIN_PASSWORD"), kAdminPassword);
    if (!login.isEmpty()) {
        environment.insert(QStringLiteral("HUJI_PROBE_LOGIN"), login);
    }
    return environment;
}

// What the process printed; it must have ended well.
QByteArray run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qFatal("%s failed: %s", qPrintable(program), child.readAllStandardError().constData());
    }
    return child.readAllStandardOutput();
}

double residentMiB(const QByteArray& printed) {
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("VmRSS:\\s*(\\d+) kB")).match(printed);
    if (!match.hasMatch()) {
        qFatal("no resident memory in %s", printed.constData());
    }
    constexpr double kKiBPerMiB = 1024;
    return match.captured(1).toDouble() / kKiBPerMiB;
}

QString paperFontFile() {
    return QDir(paperFontFolder()).filePath(QStringLiteral("HujiSerifCJKSC-Regular.otf"));
}

// Until the first line of main(): what the libraries each links cost to load and bind.
void BM_BeforeMainPaired(benchmark::State& state) {
    const QProcessEnvironment environment = probeEnvironment();
    const QStringList leave = {QStringLiteral("--leave-at-main")};
    bench::comparePaired(
        state, [&] { run(kProbe, leave, environment); }, [&] { run(kBare, leave, environment); });
}
BENCHMARK(BM_BeforeMainPaired)->Unit(benchmark::kMillisecond)->Iterations(31);

// Against the bare dialog in the faces a Qt program finds by itself.
void BM_StartupPaired(benchmark::State& state) {
    const QProcessEnvironment environment = probeEnvironment();
    run(kProbe, {}, environment);
    bench::comparePaired(
        state, [&] { run(kProbe, {}, environment); }, [&] { run(kBare, {}, environment); });
}
BENCHMARK(BM_StartupPaired)->Unit(benchmark::kMillisecond)->Iterations(31);

// Against the bare dialog drawing its headings in the paper face, registered as a Qt program would.
void BM_StartupPairedSameFaces(benchmark::State& state) {
    const QProcessEnvironment environment = probeEnvironment();
    const QStringList paperFace = {paperFontFile()};
    run(kProbe, {}, environment);
    bench::comparePaired(
        state, [&] { run(kProbe, {}, environment); }, [&] { run(kBare, paperFace, environment); });
}
BENCHMARK(BM_StartupPairedSameFaces)->Unit(benchmark::kMillisecond)->Iterations(31);

void BM_MemoryAfterLogin(benchmark::State& state) {
    const QProcessEnvironment environment = probeEnvironment(QStringLiteral("admin:") + kAdminPassword);
    double program = 0;
    double bare = 0;
    for (auto _ : state) {
        program = residentMiB(run(kProbe, {}, environment));
        bare = residentMiB(run(kBare, {QStringLiteral("--resident")}, environment));
    }
    state.counters["huji_MiB"] = program;
    state.counters["bare_MiB"] = bare;
    state.counters["ratio"] = program / bare;
}
BENCHMARK(BM_MemoryAfterLogin)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    bench::drawOffscreen();
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
