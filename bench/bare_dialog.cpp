// The baseline of the start-up: a Qt program of its own, linking Qt Widgets only, that paints a dialog
// of the login dialog's size and controls and leaves. Given a font file it first registers that face
// with Qt and draws the headings in it, as the login draws them in the paper face; given --resident
// first, it prints what it holds in memory once painted; given --leave-at-main it leaves at once.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace {

// The faces a Qt program on this machine finds for Chinese without being given any.
const QString kSansFamily = QStringLiteral("Noto Sans CJK SC");
const QString kSerifFamily = QStringLiteral("Noto Serif CJK SC");

QFont headingFont(const QString& family, qreal pointSize) {
    QFont font(family);
    font.setPointSizeF(pointSize);
    return font;
}

QString headingFamily(const QStringList& fontFiles) {
    if (fontFiles.isEmpty()) {
        return kSerifFamily;
    }
    const int id = QFontDatabase::addApplicationFont(fontFiles.first());
    return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
}

void printResidentMemory() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                std::printf("%s\n", line.constData());
            }
        }
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    // What its start costs before its first line, as the program's probe measures its own.
    if (argc == 2 && qstrcmp(argv[1], "--leave-at-main") == 0) {
        return 0;
    }
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool resident = arguments.value(0) == QLatin1String("--resident");
    if (resident) {
        arguments.removeFirst();
    }
    const QString family = headingFamily(arguments);
    if (family.isEmpty()) {
        return 1;
    }
    QFont application = QApplication::font();
    application.setFamilies({kSansFamily});
    QApplication::setFont(application);
    QDialog dialog;
    dialog.resize(380, 230);
    auto* welcome = new QLabel(QStringLiteral("欢迎使用户籍管理系统"), &dialog);
    welcome->setFont(headingFont(family, 14));
    welcome->setFrameShape(QFrame::Box);
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setGeometry(30, 18, 320, 40);
    int top = 80;
    for (const QString& caption : {QStringLiteral("用户名："), QStringLiteral("密码：")}) {
        auto* label = new QLabel(caption, &dialog);
        label->setFont(headingFont(family, 12));
        label->setGeometry(80, top + 2, 80, 24);
        auto* entry = new QLineEdit(&dialog);
        entry->setMaxLength(20);
        entry->setGeometry(165, top, 160, 28);
        top += 42;
    }
    (new QPushButton(QStringLiteral("确定"), &dialog))->setGeometry(80, 180, 90, 30);
    (new QPushButton(QStringLiteral("取消"), &dialog))->setGeometry(210, 180, 90, 30);
    dialog.show();
    // Out once the dialog is painted, as the program's own probe leaves its painted login. A dialog in
    // other faces than asked for would measure something else.
    QTimer::singleShot(0, [&] {
        const QPixmap painted = dialog.grab();
        if (resident) {
            printResidentMemory();
        }
        QCoreApplication::exit(!painted.isNull() && QFontInfo(welcome->font()).family() == family ? 0 : 1);
    });
    return QApplication::exec();
}
