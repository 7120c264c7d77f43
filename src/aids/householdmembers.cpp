#include "aids/householdmembers.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "shell/guard.h"

namespace huji {

namespace {

constexpr int kGap = 12;
// Room for a name, an 18-digit number and a relation side by side.
constexpr int kLeastWidth = 250;
// Room for the heading and three rows.
constexpr int kLeastHeight = 120;

const QStringList kColumns = {QStringLiteral("姓名"), QStringLiteral("身份证号"), QStringLiteral("与户主关系")};

QTableWidget* membersGrid(const QList<store::members::Member>& members, QWidget* parent) {
    auto* grid = new QTableWidget(static_cast<int>(members.size()), static_cast<int>(kColumns.size()), parent);
    grid->setObjectName(QStringLiteral("DataGrid1"));
    grid->setHorizontalHeaderLabels(kColumns);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int row = 0; row < members.size(); ++row) {
        const store::members::Member& m = members[row];
        const QStringList cells = {m.name, m.idNumber, m.relation};
        for (int column = 0; column < cells.size(); ++column) {
            grid->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
    }
    grid->resizeColumnsToContents();
    return grid;
}

// Rows whose tops differ by no more than this are read as one.
constexpr int kRowTolerance = 8;

// The part of the screen (a frame, or a control standing by itself) that holds the widget.
QWidget* partOf(QWidget* widget, const QWidget* screen) {
    while (widget->parentWidget() != screen) {
        widget = widget->parentWidget();
    }
    return widget;
}

// Reading order: lower, or on the same row and further right.
bool readsAfter(const QWidget* later, const QWidget* earlier) {
    const int down = later->y() - earlier->y();
    return down > kRowTolerance || (std::abs(down) <= kRowTolerance && later->x() > earlier->x());
}

// A control Tab stops at, not a part inside one (the box of a drop-down list or a spin box).
bool isControl(const QWidget* widget, const QWidget* screen) {
    for (const QWidget* w = widget->parentWidget(); w != nullptr && w != screen; w = w->parentWidget()) {
        if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QAbstractScrollArea*>(w)) {
            return false;
        }
    }
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Puts the list into the Tab order where it reads among the screen's parts.
void placeInTabOrder(QWidget* screen, QWidget* panel, QWidget* grid) {
    QList<QWidget*> chain;
    for (QWidget* w = screen->nextInFocusChain(); w != screen; w = w->nextInFocusChain()) {
        if (screen->isAncestorOf(w) && !panel->isAncestorOf(w) && isControl(w, screen) && !chain.contains(w)) {
            chain << w;
        }
    }
    const auto after =
        std::find_if(chain.begin(), chain.end(), [&](QWidget* w) { return readsAfter(partOf(w, screen), panel); });
    chain.insert(after, grid);
    for (qsizetype i = 1; i < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
}

// Keeps the list in the free room as the maximised screen follows the main window's size.
class MembersPlacement : public QObject {
  public:
    MembersPlacement(QWidget* screen, QGroupBox* panel, QWidget* grid, QRect designed)
        : QObject(panel), screen_(screen), panel_(panel), grid_(grid), designed_(designed) {
        screen->installEventFilter(this);
        place();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == screen_ && event->type() == QEvent::Resize) {
            place();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void place() {
        const int besideWidth = screen_->width() - designed_.right() - 2 * kGap;
        if (besideWidth >= kLeastWidth) {
            // Just below the top of the first frame: the list reads after the household's own fields.
            const int top = designed_.top() + kGap;
            panel_->setGeometry(designed_.right() + kGap, top, besideWidth, designed_.bottom() - top);
        } else {
            const int belowHeight = std::max(kLeastHeight, screen_->height() - designed_.bottom() - 2 * kGap);
            panel_->setGeometry(designed_.left(), designed_.bottom() + kGap, designed_.width(), belowHeight);
        }
        placeInTabOrder(screen_, panel_, grid_);
    }

    QWidget* screen_;
    QGroupBox* panel_;
    QWidget* grid_;
    QRect designed_;
};

}  // namespace

QGroupBox* showHouseholdMembers(QWidget* screen, const QList<store::members::Member>& members) {
    const QRect designed = screen->childrenRect();
    auto* panel = new QGroupBox(QStringLiteral("此户人员（共 %1 人）").arg(members.size()), screen);
    panel->setObjectName(QStringLiteral("FrameMembers"));
    auto* layout = new QVBoxLayout(panel);
    QTableWidget* grid = membersGrid(members, panel);
    layout->addWidget(grid);
    panel->show();
    new MembersPlacement(screen, panel, grid, designed);
    return panel;
}

}  // namespace huji

namespace huji {

QGroupBox* showMembers(QWidget* screen, const QString& householdNumber) {
    QList<store::members::Member> members;
    runOnRegister(screen, [&](store::Connection& db) { members = store::members::ofHousehold(db, householdNumber); });
    return showHouseholdMembers(screen, members);
}

}  // namespace huji
