/*
 * Gives the hints before a person is saved: first on the identity card number, then on persons who
 * may be the same one. Each hint without findings passes silently; otherwise its findings are
 * gathered into one question, and the clerk's answer becomes the result. The first answer to go
 * back ends the chain, so the second hint is never reached after it.
 */
#include "aids/entryaids.h"

#include <QStringList>
#include <QWidget>

#include "rules/duplicates.h"
#include "rules/idnumber.h"
#include "shell/guard.h"
#include "shell/seams.h"
#include "store/settings.h"

namespace huji {

namespace {

const QString kSaveAnyway = QStringLiteral("仍然保存");
const QString kGoBack = QStringLiteral("返回修改");

// Both hints end here, so they share the buttons and what going back does. True means the clerk
// chose to save anyway.
bool goOnAfter(QWidget* screen, const QString& warning, QWidget* idNumberBox) {
    if (AskQuestion(screen, warning, kWarningTitle, kSaveAnyway, kGoBack)) {
        return true;
    }
    idNumberBox->setFocus();
    return false;
}

QString duplicateLine(const store::duplicates::PossibleDuplicate& row) {
    // All texts go in with one call, which replaces the places in a single pass: a name that
    // happens to contain "%2" is shown as it is, not filled with the number.
    return QStringLiteral("%1　身份证号：%2　户号：%3　%4")
        .arg(row.name, row.idNumber, row.householdNumber,
             row.movedOut ? QStringLiteral("已迁出") : QStringLiteral("未迁出"));
}

bool idNumberAccepted(QWidget* screen, const store::PersonRecord& person, QWidget* idNumberBox) {
    if (!store::idNumberCheckEnabled()) {
        return true;
    }
    // Today is the program's clock, as the birth date filled from the number takes it.
    const QStringList problems =
        rules::IdNumberProblems(person.idNumber, person.birthDate, person.sex, seams().now().date());
    if (problems.isEmpty()) {
        return true;
    }
    return goOnAfter(screen,
                     QStringLiteral("身份证号 %1 可能有误：\n").arg(person.idNumber) + problems.join(QLatin1Char('\n')),
                     idNumberBox);
}

bool duplicatesAccepted(QWidget* screen, const store::PersonRecord& person, QWidget* idNumberBox) {
    std::vector<store::duplicates::PossibleDuplicate> found;
    // A failed reading stops the saving, unlike an empty result: without the reading nobody can
    // say whether there are duplicates.
    if (!runOnRegister(screen, [&](store::Connection& db) { found = rules::FindPossibleDuplicates(db, person); })) {
        return false;
    }
    if (found.empty()) {
        return true;
    }
    QStringList lines{QStringLiteral("户籍中已有姓名、出生日期相同而身份证号不同的人员，可能是同一个人：")};
    for (const store::duplicates::PossibleDuplicate& row : found) {
        lines << duplicateLine(row);
    }
    return goOnAfter(screen, lines.join(QLatin1Char('\n')), idNumberBox);
}

}  // namespace

bool personHintsAccepted(QWidget* screen, const store::PersonRecord& person, QWidget* idNumberBox, bool newPerson) {
    if (!idNumberAccepted(screen, person, idNumberBox)) {
        return false;
    }
    // For a person already in the register `newPerson` is false, so the result is true at once and
    // the register is not read.
    return !newPerson || duplicatesAccepted(screen, person, idNumberBox);
}

}  // namespace huji
