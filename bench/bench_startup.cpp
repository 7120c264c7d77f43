// Start-up: the time from a process's start to the painted login dialog, beside a bare Qt program
// that paints a dialog of the same make in the same faces, each in a process of its own.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include "app/launch.h"
#include "paired.h"
#include "registers.h"
#include "shell/fonts.h"
#include "store/paths.h"

using namespace huji;

namespace {

constexpr auto kStartupChild = "--startup-child";

// The program's start until its login dialog is painted, in this very process, then out.
int startProgram(const QString& directory) {
    store::setProgramDirectory(directory);
    if (!launch()) {
        return 1;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("frmdl")) {
            QPixmap shown = window->grab();
            benchmark::DoNotOptimize(shown);
            return 0;
        }
    }
    return 1;
}

QFont paperFont(qreal pointSize) {
    QFont font(kPaperFamily);
    font.setPointSizeF(pointSize);
    return font;
}

// A bare dialog of the login dialog's make, painted, then out. It sets up the login dialog's faces
// as a Qt program of its own would: the paper face's file registered with Qt, the sans face for the
// whole application.
int startBare(const QString& paperFontFile) {
    if (QFontDatabase::addApplicationFont(paperFontFile) < 0) {
        return 1;
    }
    QFont application = QApplication::font();
    application.setFamilies({kSansFamily});
    QApplication::setFont(application);
    QDialog dialog;
    dialog.resize(380, 230);
    auto* welcome = new QLabel(QStringLiteral("欢迎使用户籍管理系统"), &dialog);
    welcome->setFont(paperFont(14.25));
    welcome->setGeometry(30, 18, 320, 40);
    int top = 80;
    for (const QString& caption : {QStringLiteral("用户名："), QStringLiteral("密码：")}) {
        auto* label = new QLabel(caption, &dialog);
        label->setFont(paperFont(12));
        label->setGeometry(80, top, 80, 24);
        (new QLineEdit(&dialog))->setGeometry(165, top, 160, 28);
        top += 42;
    }
    (new QPushButton(QStringLiteral("确定"), &dialog))->setGeometry(80, 180, 90, 30);
    (new QPushButton(QStringLiteral("取消"), &dialog))->setGeometry(210, 180, 90, 30);
    dialog.show();
    QPixmap shown = dialog.grab();
    benchmark::DoNotOptimize(shown);
    // A baseline in other faces than the dialog's would measure something else.
    return QFontInfo(welcome->font()).family() == kPaperFamily ? 0 : 1;
}

void runChild(const QStringList& arguments) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qFatal("start-up child %s failed", qPrintable(arguments.value(1)));
    }
}

void BM_StartupPaired(benchmark::State& state) {
    const QString directory = bench::registerWithPersons(1000);
    const QString paperFontFile = QDir(paperFontFolder()).filePath(QStringLiteral("HujiSerifCJKSC-Regular.otf"));
    bench::comparePaired(
        state,
        [&] {
            runChild({QString::fromLatin1(kStartupChild), QStringLiteral("huji"), directory});
        },
        [&] {
            runChild({QString::fromLatin1(kStartupChild), QStringLiteral("bare"), paperFontFile});
        });
}
BENCHMARK(BM_StartupPaired)->Unit(benchmark::kMillisecond)->Iterations(31);

}  // namespace

int main(int argc, char** argv) {
    bench::drawOffscreen();
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], kStartupChild) == 0) {
        const QString what = QString::fromLocal8Bit(argv[2]);
        const QString argument = QString::fromLocal8Bit(argv[3]);
        return what == QLatin1String("huji") ? startProgram(argument) : startBare(argument);
    }
    return bench::runBenchmarks(argc, argv);
}
