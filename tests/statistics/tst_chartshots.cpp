/*
 * Draws the statistics charts into PNG files for the eye to judge; the checks cover no more than
 * that the screen opens and that each picture can be saved. One test walks through the tabs of the
 * real screen, which is filled from a register seeded before login, and grabs the whole main
 * window. The other bypasses the register and hands hand-made figures straight to the chart
 * builder. Both write into the one folder read from the environment at the start, and both put the
 * scale factor into the file name.
 */
#include <QChartView>
#include <QDir>
#include <QMainWindow>
#include <QTabWidget>

#include "shell/mainfrm.h"
#include "statistics/charts.h"
#include "statistics/figures.h"
#include "statistics/install.h"
#include "store/records.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

// Pictures of every chart of the statistics screen, for looking at them; runs only when HUJI_SHOTS
// names a folder. Run it once more with QT_SCALE_FACTOR=2 to see the charts at twice the scale.
class ChartShotsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;
    // Set once in initTestCase and then read by both tests; when it stays empty, neither of them
    // runs.
    QString folder;

    // A few dozen persons spread over every category, age and month.
    void seedVariedRegister() {
        // 汉族 fills three of the six places, so it gets 30 of the 60 persons and the other groups
        // 10 each, which gives bars of unequal length.
        const QStringList ethnic = {"汉族", "汉族", "汉族", "回族", "满族", "蒙古族"};
        const QStringList education = {"小学", "初中", "高中", "大专", "本科", "其他"};
        const QStringList categories = {"非农业户口", "农业户口", "农转非户口"};
        for (int h = 0; h < 12; ++h) {
            store::HouseholdRecord home = household(QStringLiteral("S-%1").arg(h), QStringLiteral("户主"));
            home.category = categories[h % 3];
            home.registrationDate = QStringLiteral("2026-%1-3").arg(h + 1);
            home.moveInDate = h % 2 == 0 ? QStringLiteral("2026-%1-9").arg(h + 1) : QString();
            QList<store::PersonRecord> members;
            for (int m = 0; m < 5; ++m) {
                // Runs from 0 to 59 across the households without a gap, so names and numbers are
                // unique, and the remainders below spread each property evenly and identically on
                // every run.
                const int n = h * 5 + m;
                store::PersonRecord p = person(QStringLiteral("S%1").arg(n), QStringLiteral("人%1").arg(n), home.number,
                                               m == 0 ? QStringLiteral("户主") : QStringLiteral("子女"));
                p.sex = n % 3 == 0 ? QStringLiteral("女") : QStringLiteral("男");
                p.ethnicGroup = ethnic[n % ethnic.size()];
                p.education = education[n % education.size()];
                p.maritalStatus = n % 2 == 0 ? QStringLiteral("已婚") : QStringLiteral("未婚");
                // Year and two-digit month, then the day without a leading zero: n = 0 gives
                // "1935011" and n = 13 gives "19360214". Days stop at 28, so the date exists in
                // every month.
                p.birthDate = QStringLiteral("%1%2%3")
                                  .arg(1935 + (n * 7) % 90)
                                  .arg(1 + n % 12, 2, 10, QLatin1Char('0'))
                                  .arg(1 + n % 28);
                p.moveInDate = n % 4 == 0 ? QStringLiteral("2026-%1-2").arg(1 + n % 12) : QString();
                members << p;
            }
            fixture->seedHousehold(home, members);
        }
        for (int n = 0; n < 6; ++n) {
            // Picks persons 1, 10, 19, 28, 37 and 46, moved out in the even months. Dividing by 5
            // gives back the household a person was seeded into: person 19 belongs to S-3.
            fixture->seedMovedOutPerson({QStringLiteral("2026-%1-5").arg(2 + n * 2), QStringLiteral("上海"),
                                         QStringLiteral("人%1").arg(n * 9 + 1), QStringLiteral("S%1").arg(n * 9 + 1),
                                         QStringLiteral("S-%1").arg((n * 9 + 1) / 5)});
        }
    }

  private Q_SLOTS:
    void initTestCase() {
        folder = qEnvironmentVariable("HUJI_SHOTS");
        if (folder.isEmpty()) {
            // A skip in initTestCase skips the test functions of the whole class, so an ordinary
            // run takes no pictures.
            QSKIP("set HUJI_SHOTS to a folder to take the pictures");
        }
        QDir().mkpath(folder);
        statistics::install();
    }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        // Late December puts every seeded date of 2026 in the past, the latest being 2026-12-9.
        fixture->setNow(QDateTime(QDate(2026, 12, 22), QTime(9, 0)));
        seedVariedRegister();
        fixture->login()->resize(1100, 720);
    }
    void cleanup() { fixture.reset(); }

    void everyChart() {
        QVERIFY(triggerAction(QStringLiteral("tongjitu")));
        QWidget* statistics = screen(QStringLiteral("frmtongji"));
        auto* tabs = control<QTabWidget>(statistics, QStringLiteral("TabStrip1"));
        // Used for the file name alone: Qt reads the variable itself at startup, so a run at
        // another scale adds pictures instead of overwriting the earlier ones.
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
        for (int index = 0; index < tabs->count(); ++index) {
            tabs->setCurrentIndex(index);
            // The grab has to wait until the newly shown page has been laid out and drawn.
            settle();
            const QString name = tabs->widget(index)->objectName();
            QVERIFY(theMainWindow()->grab().save(QDir(folder).filePath(QStringLiteral("%1-x%2.png").arg(name, scale))));
        }
    }

    // Counts of a register of a million persons, which no test register reaches: the ticks' steps
    // and separators, the bars' labels.
    void chartsOfAMillion() {
        using statistics::Figure;
        using statistics::FigureRow;
        const Figure bars{QStringLiteral("民族"),
                          {QStringLiteral("民族"), QStringLiteral("数量")},
                          {FigureRow{QStringLiteral("汉族"), {1234567}}, FigureRow{QStringLiteral("回族"), {345678}},
                           FigureRow{QStringLiteral("满族"), {45678}}},
                          3};
        const Figure pyramid{
            QStringLiteral("年龄"),
            {QStringLiteral("年龄组"), QStringLiteral("男"), QStringLiteral("女")},
            {FigureRow{QStringLiteral("0-6岁"), {61000, 58000}}, FigureRow{QStringLiteral("7-17岁"), {112500, 108000}},
             FigureRow{QStringLiteral("18-34岁"), {150000, 141000}}},
            3,
            Figure::Chart::Pyramid};
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
        for (const Figure& figure : {bars, pyramid}) {
            // The view owns the chart it is given, so each chart goes away with its view at the
            // end of the round.
            QChartView view(statistics::chartOf(figure));
            view.resize(640, 480);
            view.show();
            settle();
            QVERIFY(view.grab().save(
                QDir(folder).filePath(QStringLiteral("million-%1-x%2.png").arg(figure.caption, scale))));
        }
    }
};

HUJI_TEST_MAIN(ChartShotsTest)
#include "tst_chartshots.moc"
