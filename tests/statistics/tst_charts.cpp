// The charts beside the figures read as a clerk reads them: ticks at round whole counts with
// thousands separators, and every line in sight when lines run together.
#include <QAbstractSeries>
#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QTabWidget>

#include "statistics/charts.h"
#include "statistics/figures.h"
#include "statistics/install.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

namespace {

using Ticks = QList<QPair<QString, qreal>>;

// A count axis' ticks as the chart shows them: each label with the count it stands at.
Ticks ticksOf(QCategoryAxis* axis) {
    Ticks ticks;
    for (const QString& label : axis->categoriesLabels()) {
        ticks << QPair<QString, qreal>(label, axis->endValue(label));
    }
    return ticks;
}

QCategoryAxis* countAxisOf(QChart* chart, Qt::Orientation orientation) {
    const QList<QAbstractAxis*> axes = chart->axes(orientation);
    return axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis*>(axes.first());
}

// Every text the chart's scene draws: titles, tick labels, bar labels, the legend.
QStringList textsOf(QChartView* view) {
    QStringList texts;
    for (const QGraphicsItem* item : view->scene()->items()) {
        if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item); text != nullptr && text->isVisible()) {
            texts << text->toPlainText();
        }
    }
    return texts;
}

statistics::Figure barsOf(const QList<qint64>& counts) {
    statistics::Figure figure{QStringLiteral("户别"), {QStringLiteral("户别"), QStringLiteral("数量")}, {}, 0};
    for (int n = 0; n < counts.size(); ++n) {
        figure.rows << statistics::FigureRow{QStringLiteral("类%1").arg(n + 1), {counts[n]}};
    }
    figure.chartedRows = static_cast<int>(figure.rows.size());
    return figure;
}

statistics::Figure pyramidOf(qint64 men, qint64 women) {
    statistics::Figure figure{
        QStringLiteral("年龄"),
        {QStringLiteral("年龄组"), QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("合计")},
        {{QStringLiteral("0-6岁"), {men, women, men + women}},
         {QStringLiteral("7-17岁"), {men / 3, women / 2, men / 3 + women / 2}}},
        2,
        statistics::Figure::Chart::Pyramid};
    return figure;
}

// A chart shown at the size the statistics screen gives it, laid out as it is drawn.
class ShownChart {
  public:
    // Handed to the view at its making: a view made empty makes a chart of its own, which setChart()
    // would leave to nobody.
    explicit ShownChart(const statistics::Figure& figure) : view_(statistics::chartOf(figure)) {
        view_.resize(700, 480);
        view_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view_));
        settle();
    }
    QChart* chart() { return view_.chart(); }
    QChartView* view() { return &view_; }

  private:
    QChartView view_;
};

}  // namespace

Q_DECLARE_METATYPE(statistics::Figure)

class ChartsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

    QWidget* openStatistics() {
        return triggerAction(QStringLiteral("tongjitu")) ? screen(QStringLiteral("frmtongji")) : nullptr;
    }

    static QChartView* shownChart(QWidget* statistics, const QString& pageName) {
        auto* tabs = control<QTabWidget>(statistics, QStringLiteral("TabStrip1"));
        QWidget* page = control(statistics, pageName);
        tabs->setCurrentWidget(page);
        settle();
        return control<QChartView>(page, QStringLiteral("Chart1"));
    }

  private Q_SLOTS:
    void initTestCase() { statistics::install(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        fixture->setNow(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
    }
    void cleanup() { fixture.reset(); }

    // One person in a register: the count axis steps by whole persons, never "0, 0, 0, 0, 1".
    void aSmallRegisterIsCountedInWholePersons_data() {
        QTest::addColumn<QString>("pageName");
        QTest::addColumn<Qt::Orientation>("countsRun");
        QTest::addColumn<Ticks>("expected");
        QTest::newRow("性别, bars") << "xingbie" << Qt::Vertical << Ticks{{"0", 0}, {"1", 1}};
        QTest::newRow("年龄, pyramid") << "nianling" << Qt::Horizontal << Ticks{{"1", -1}, {"0", 0}, {"1 ", 1}};
        QTest::newRow("迁入迁出, lines") << "qianyi" << Qt::Vertical << Ticks{{"0", 0}, {"1", 1}};
    }

    void aSmallRegisterIsCountedInWholePersons() {
        QFETCH(QString, pageName);
        QFETCH(Qt::Orientation, countsRun);
        QFETCH(Ticks, expected);
        store::HouseholdRecord home = household(QStringLiteral("A-1"), QStringLiteral("张三"));
        home.registrationDate = QStringLiteral("2026-3-9");
        store::PersonRecord head = person(QStringLiteral("P1"), QStringLiteral("张三"), QStringLiteral("A-1"));
        head.birthDate = QStringLiteral("1980031");
        fixture->seedHousehold(home, {head});
        fixture->login();
        QWidget* statistics = openStatistics();
        QVERIFY(statistics != nullptr);
        QChartView* view = shownChart(statistics, pageName);
        QVERIFY(view != nullptr);
        QCategoryAxis* counts = countAxisOf(view->chart(), countsRun);
        QVERIFY(counts != nullptr);
        QCOMPARE(ticksOf(counts), expected);
        // The axis holds its ticks and no more than a sliver beyond them (lines keep room to be drawn whole).
        const qreal step = expected[1].second - expected[0].second;
        QVERIFY(counts->min() <= expected.first().second && counts->min() > expected.first().second - step / 10);
        QVERIFY(counts->max() >= expected.last().second && counts->max() < expected.last().second + step / 10);
        // What the scene draws are those labels, not numbers of its own.
        const QStringList drawn = textsOf(view);
        for (const auto& [label, value] : expected) {
            QVERIFY2(drawn.contains(label), qPrintable(drawn.join(QLatin1Char('|'))));
        }
    }

    // Large counts: steps of 1, 2 or 5 times a power of ten, written with thousands separators,
    // and the axis ends at the first step past the largest count.
    void largeCountsStepRoundly_data() {
        QTest::addColumn<statistics::Figure>("figure");
        QTest::addColumn<Ticks>("expected");
        QTest::newRow("none counted") << barsOf({0, 0}) << Ticks{{"0", 0}, {"1", 1}};
        QTest::newRow("four") << barsOf({4, 1}) << Ticks{{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}};
        QTest::newRow("seven") << barsOf({7, 3}) << Ticks{{"0", 0}, {"2", 2}, {"4", 4}, {"6", 6}, {"8", 8}};
        QTest::newRow("a hundred and fifty thousand")
            << barsOf({150000, 20000}) << Ticks{{"0", 0}, {"50,000", 50000}, {"100,000", 100000}, {"150,000", 150000}};
        QTest::newRow("over a million") << barsOf({1234567, 345678})
                                        << Ticks{{"0", 0},
                                                 {"500,000", 500000},
                                                 {"1,000,000", 1000000},
                                                 {"1,500,000", 1500000}};
        QTest::newRow("pyramid, a hundred and fifty thousand women")
            << pyramidOf(120000, 150000)
            << Ticks{{"150,000", -150000}, {"100,000", -100000}, {"50,000", -50000},  {"0", 0},
                     {"50,000 ", 50000},   {"100,000 ", 100000}, {"150,000 ", 150000}};
    }

    void largeCountsStepRoundly() {
        QFETCH(statistics::Figure, figure);
        QFETCH(Ticks, expected);
        ShownChart shown(figure);
        const Qt::Orientation countsRun =
            figure.chart == statistics::Figure::Chart::Pyramid ? Qt::Horizontal : Qt::Vertical;
        QCategoryAxis* counts = countAxisOf(shown.chart(), countsRun);
        QVERIFY(counts != nullptr);
        QCOMPARE(ticksOf(counts), expected);
        QCOMPARE(counts->min(), expected.first().second);
        QCOMPARE(counts->max(), expected.last().second);
    }

    // The count on each bar is written whole, with its separators.
    void barsShowTheirCountsWhole() {
        ShownChart shown(barsOf({1234567, 999, 1000}));
        const QStringList drawn = textsOf(shown.view());
        for (const QString& count : {QStringLiteral("1,234,567"), QStringLiteral("999"), QStringLiteral("1,000")}) {
            QVERIFY2(drawn.contains(count), qPrintable(drawn.join(QLatin1Char('|'))));
        }
    }

    // In a month where households moved in and were registered alike (and in every month where
    // nothing moved), the lines lie on one another: each is drawn narrower than every line before
    // it, in a colour of its own, so that all five stay in sight.
    void linesThatCoincideStayInSight() {
        for (int n = 1; n <= 3; ++n) {
            store::HouseholdRecord home = household(QStringLiteral("A-%1").arg(n), QStringLiteral("户主%1").arg(n));
            home.registrationDate = QStringLiteral("2026-3-9");
            home.moveInDate = QStringLiteral("2026-3-9");
            fixture->seedHousehold(home);
        }
        fixture->login();
        QWidget* statistics = openStatistics();
        QVERIFY(statistics != nullptr);
        QChartView* view = shownChart(statistics, QStringLiteral("qianyi"));
        QVERIFY(view != nullptr);
        QList<QLineSeries*> lines;
        for (QAbstractSeries* series : view->chart()->series()) {
            lines << qobject_cast<QLineSeries*>(series);
        }
        QCOMPARE(lines.size(), 5);
        QStringList names;
        for (int n = 0; n < lines.size(); ++n) {
            QVERIFY(lines[n] != nullptr);
            QVERIFY(lines[n]->isVisible());
            QVERIFY(lines[n]->pointsVisible());
            names << lines[n]->name();
            for (int before = 0; before < n; ++before) {
                QVERIFY2(lines[n]->pen().widthF() < lines[before]->pen().widthF(), qPrintable(lines[n]->name()));
                QVERIFY2(lines[n]->color() != lines[before]->color(), qPrintable(lines[n]->name()));
            }
        }
        QCOMPARE(names, (QStringList{QStringLiteral("迁入人口"), QStringLiteral("迁入户"), QStringLiteral("迁出人口"),
                                     QStringLiteral("迁出户"), QStringLiteral("登记户")}));
        // 迁入户 and 登记户 lie on one another in March.
        QCOMPARE(lines[1]->at(2), QPointF(3, 3));
        QCOMPARE(lines[4]->at(2), QPointF(3, 3));
        QCOMPARE(ticksOf(countAxisOf(view->chart(), Qt::Vertical)), (Ticks{{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}}));
    }
};

HUJI_TEST_MAIN(ChartsTest)
#include "tst_charts.moc"
