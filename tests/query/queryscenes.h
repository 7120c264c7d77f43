#pragma once

#include <QAbstractButton>
#include <QFile>
#include <QMap>
#include <QString>
#include <QtTest>

#include "shell/mainfrm.h"
#include "store/paths.h"
#include "store/records.h"
#include "store/schema.h"
#include "support/fixture.h"
#include "support/operator.h"

// The registers the query screens are tried on.
namespace huji::test::queryscenes {

inline const QString kHeadId = QStringLiteral("110101198001011234");
inline const QString kMemberId = QStringLiteral("110101200305056789");

// Household "ab-1" with its head 王五 and his son; a moved-in household "mv-9"; household "qc-2" that
// moved out as a whole (its persons are gone from 人口表); 赵六 of "ab-1"'s neighbour "cd-3" who moved out alone.
inline void seedRegister(RegisterFixture& fixture) {
    fixture.seedHousehold(household(QStringLiteral("ab-1"), QStringLiteral("王五")),
                          {person(kHeadId, QStringLiteral("王五"), QStringLiteral("ab-1")),
                           person(kMemberId, QStringLiteral("王小明"), QStringLiteral("ab-1"), QStringLiteral("子"))});
    store::HouseholdRecord movedIn = household(QStringLiteral("mv-9"), QStringLiteral("孙七"));
    movedIn.address = QStringLiteral("上海市徐汇区'漕溪路' \"8号\"");
    movedIn.moveInDate = QStringLiteral("2026-3-4");
    movedIn.moveInFrom = QStringLiteral("江苏南京");
    fixture.seedHousehold(
        movedIn, {person(QStringLiteral("310104199002023333"), QStringLiteral("孙七"), QStringLiteral("mv-9"))});
    store::HouseholdRecord gone = household(QStringLiteral("qc-2"), QStringLiteral("钱八"));
    gone.address = QStringLiteral("天津市河西区");
    fixture.seedHousehold(gone);
    fixture.seedMovedOutHousehold(
        {QStringLiteral("2026-11-30"), QStringLiteral("广州"), QStringLiteral("qc-2"), QStringLiteral("钱八")});
    store::HouseholdRecord neighbour = household(QStringLiteral("cd-3"), QStringLiteral("赵大"));
    neighbour.address = QStringLiteral("北京市西城区");
    fixture.seedHousehold(neighbour,
                          {person(QStringLiteral("110102197001014444"), QStringLiteral("赵大"), QStringLiteral("cd-3")),
                           person(QStringLiteral("110102199901015555"), QStringLiteral("赵六"), QStringLiteral("cd-3"),
                                  QStringLiteral("女儿"))});
    fixture.seedMovedOutPerson({QStringLiteral("2026-10-1"), QStringLiteral("深圳"), QStringLiteral("赵六"),
                                QStringLiteral("110102199901015555"), QStringLiteral("cd-3")});
}

// Seeds the register above into a fresh fixture and logs "admin" in; the main window it shows.
inline mainfrm* enterScene(RegisterFixture& fixture) {
    seedRegister(fixture);
    return fixture.login();
}

// Chooses a menu entry or toolbar button as the operator does; the screen it opened, or null.
inline QWidget* openScreen(const QString& entry, const QString& screenName) {
    return triggerAction(entry) ? screen(screenName) : nullptr;
}

// Asks frmcxh for the household number; the record screen it opened, or null.
inline QWidget* openHouseholdRecord(const QString& prefix, const QString& serial) {
    QWidget* w = openScreen(QStringLiteral("hxinxi"), QStringLiteral("frmcxh"));
    if (w == nullptr || !type(w, QStringLiteral("Text1"), prefix) || !type(w, QStringLiteral("Text2"), serial) ||
        !click(w, QStringLiteral("Command2"))) {
        return nullptr;
    }
    return screen(QStringLiteral("frmhomexg"));
}

// Asks frmcxp for the identity card number; the record screen it opened, or null.
inline QWidget* openPersonRecord(const QString& idNumber) {
    QWidget* w = openScreen(QStringLiteral("rxinxi"), QStringLiteral("frmcxp"));
    if (w == nullptr || !type(w, QStringLiteral("Text1"), idNumber) || !click(w, QStringLiteral("Command2"))) {
        return nullptr;
    }
    return screen(QStringLiteral("frmpeoplexg"));
}

// The rows of a table whose column holds the value, each as a map from column name to text.
inline QList<QMap<QString, QString>> rowsWhere(const RegisterFixture& fixture, store::RegisterTable table,
                                               const QString& column, const QString& value) {
    const QStringList columns = store::tableColumns(table);
    QList<QMap<QString, QString>> found;
    for (const QStringList& row : fixture.rows(table)) {
        if (row.value(columns.indexOf(column)) != value) {
            continue;
        }
        QMap<QString, QString> named;
        for (int i = 0; i < columns.size(); ++i) {
            named.insert(columns[i], row.value(i));
        }
        found << named;
    }
    return found;
}

// The one row of a table whose column holds the value; empty when there is none or more than one.
inline QMap<QString, QString> onlyRow(const RegisterFixture& fixture, store::RegisterTable table, const QString& column,
                                      const QString& value) {
    const auto rows = rowsWhere(fixture, table, column, value);
    return rows.size() == 1 ? rows[0] : QMap<QString, QString>{};
}

// The menus are usable again, with the given status text.
inline void expectMenusUnlocked(const QString& status) {
    // The scenes log "admin" in, who has every menu.
    for (const char* name :
         {"guanli", "chaxun", "tongji", "xitong", "bdb", "Command1", "Command2", "Command3", "Command4", "Command5"}) {
        QVERIFY2(actionEnabled(QLatin1String(name)), name);
    }
    QCOMPARE(statusText(), status);
}

inline void expectMenusLocked(const QString& status) {
    for (const char* name :
         {"guanli", "chaxun", "tongji", "xitong", "bdb", "Command1", "Command2", "Command3", "Command4"}) {
        QVERIFY2(!actionEnabled(QLatin1String(name)), name);
    }
    QVERIFY(actionEnabled(QStringLiteral("Command5")));
    QCOMPARE(statusText(), status);
}

// A control's state as the operator sees it.
inline bool shown(QWidget* w, const char* name) {
    return control<QWidget>(w, QLatin1String(name))->isVisibleTo(w);
}
inline bool usable(QWidget* w, const char* name) {
    return control<QWidget>(w, QLatin1String(name))->isEnabled();
}
inline bool selected(QWidget* w, const char* name) {
    return control<QAbstractButton>(w, QLatin1String(name))->isChecked();
}

// Exactly one message was shown, this one.
inline void expectOneMessage(const RegisterFixture& fixture, const QString& text, const QString& title) {
    QCOMPARE(fixture.messages().size(), 1);
    QCOMPARE(fixture.lastMessage().text, text);
    QCOMPARE(fixture.lastMessage().title, title);
}

// A failed register was reported in one warning of its own, not as the success notice.
inline void expectFailureReported(const RegisterFixture& fixture, const QString& successText = QString()) {
    QCOMPARE(fixture.messages().size(), 1);
    QCOMPARE(fixture.lastMessage().title, QStringLiteral("警告"));
    QVERIFY(!fixture.lastMessage().text.isEmpty());
    QVERIFY(fixture.lastMessage().text != successText);
}

// The screen's close or cancel button (Command1) leaves it for the idle main window.
inline void expectClosesToIdle(QWidget* w, const QString& screenName) {
    QVERIFY(click(w, QStringLiteral("Command1")));
    QVERIFY(screen(screenName) == nullptr);
    expectMenusUnlocked(QStringLiteral("<就绪>"));
}

}  // namespace huji::test::queryscenes
