/*
 * Holds the table of certificate kinds and the functions that read each kind's facts from the
 * register. A reader finds the subject, refuses with a message when that kind does not apply, or
 * returns the field names paired with their values. Registration certificates are for those still
 * registered, moving-out certificates for those who left. The names in a kind's list are also the
 * placeholders of its wording, so a field renamed in one place must be renamed in the other.
 */
#include "certificates/kinds.h"

#include <algorithm>

#include "rules/birthdate.h"
#include "rules/lookups.h"
#include "store/households.h"
#include "store/movedout.h"
#include "store/persons.h"

namespace huji::certificates {

namespace {

const QString kNoPerson = QStringLiteral("系统中无此人");
const QString kNoHousehold = QStringLiteral("系统中无此户");

Reading refusedWith(const QString& why) {
    return {{}, why};
}

// Pairs each of the kind's field names with its value.
Reading readingOf(const QStringList& names, const QStringList& values) {
    Reading reading;
    // The pairing is by position, so the values must follow the order of the name list. A missing
    // value becomes an empty text, and a surplus one is dropped.
    for (qsizetype n = 0; n < names.size(); ++n) {
        reading.fields.append({names[n], values.value(n)});
    }
    return reading;
}

// "1982年03月15日" from the stored "19820315"; a text that is no birth date is printed as stored.
QString birthDateText(const QString& stored) {
    const rules::BirthDate date = rules::splitBirthDate(stored);
    // ReadBirthDate() decides whether the split parts may be used; they are not looked at when it
    // fails.
    if (!rules::ReadBirthDate(stored)) {
        return stored;
    }
    return QStringLiteral("%1年%2月%3日").arg(date.year, date.month, date.day);
}

// The order here is both the print order and the order of the values in registeredPerson(); change
// them together.
const QStringList kRegisteredPersonFields = {"姓名",     "性别", "民族",       "出生日期",
                                             "身份证号", "户号", "与户主关系", "住址"};

Reading registeredPerson(store::Connection& db, const QString& idNumber) {
    const std::optional<store::PersonRecord> person = store::persons::find(db, idNumber);
    if (!person) {
        return refusedWith(kNoPerson);
    }
    if (person->movedOut) {
        return refusedWith(QStringLiteral("该人已迁出，不能开具户籍证明"));
    }
    // The address is the household's, as the person's record gives only its number. When none is
    // found the field is printed empty and the certificate is not refused.
    const QString address = store::households::address(db, person->householdNumber).value_or(QString());
    return readingOf(kRegisteredPersonFields,
                     {person->name, person->sex, person->ethnicGroup, birthDateText(person->birthDate),
                      person->idNumber, person->householdNumber, person->relation, address});
}

// The members still registered in the household, each "姓名（与户主关系，身份证号）", in registration order.
QStringList membersOf(store::Connection& db, const QString& householdNumber) {
    QStringList members;
    for (const store::PersonRecord& person : store::persons::ofHousehold(db, householdNumber)) {
        // Those who moved out stay in the table with a mark, so they are passed over here.
        if (!person.movedOut) {
            members << QStringLiteral("%1（%2，%3）").arg(person.name, person.relation, person.idNumber);
        }
    }
    return members;
}

const QStringList kRegisteredHouseholdFields = {"户号", "户别", "户主姓名", "住址", "人数", "成员"};

Reading registeredHousehold(store::Connection& db, const QString& number) {
    const std::optional<store::HouseholdRecord> household = store::households::find(db, number);
    if (!household) {
        return refusedWith(kNoHousehold);
    }
    if (household->movedOut) {
        return refusedWith(QStringLiteral("该户已迁出，不能开具户籍证明"));
    }
    // The count and the list come from this one reading, so they cannot disagree. With three rows,
    // one of them moved out, the count is 2 and two members are named.
    const QStringList members = membersOf(db, household->number);
    return readingOf(kRegisteredHouseholdFields,
                     {household->number, household->category, household->headName, household->address,
                      QString::number(members.size()), members.join(QStringLiteral("；"))});
}

const QStringList kMovedOutPersonFields = {"姓名", "身份证号", "户号", "迁出日期", "迁往何地"};

// A person's current 人口表 row says whether the person moved out; a person who moved out alone
// before the whole household did has no 人口表 row left, only the 人迁出表 one.
Reading movedOutPerson(store::Connection& db, const QString& idNumber) {
    const rules::PersonStanding standing = rules::findPersonStanding(db, idNumber);
    // A person who has a row and is not marked as moved out is refused first, even if an older
    // moving-out record exists.
    if (standing.person && !standing.person->movedOut) {
        return refusedWith(QStringLiteral("该人未迁出，不能开具迁出证明"));
    }
    // With a current row, the moving-out record that came with the standing is used; only without
    // one is the moved-out table searched by identity number.
    const std::optional<store::MovedOutPerson> row =
        standing.person ? standing.moveOut : store::movedOutPersons::find(db, idNumber);
    if (!row) {
        // Two different gaps: a person marked as moved out but lacking a record, and a number
        // found in neither table.
        return refusedWith(standing.person ? QStringLiteral("该人没有迁出记录，不能开具迁出证明") : kNoPerson);
    }
    return readingOf(kMovedOutPersonFields,
                     {row->name, row->idNumber, row->householdNumber, row->moveOutDate, row->destination});
}

const QStringList kMovedOutHouseholdFields = {"户号", "户主姓名", "住址", "迁出日期", "迁往何地"};

Reading movedOutHousehold(store::Connection& db, const QString& number) {
    const std::optional<store::HouseholdRecord> household = store::households::find(db, number);
    if (!household) {
        return refusedWith(kNoHousehold);
    }
    // The moved-out table is read only when the household is marked as gone. A record left for a
    // household still registered therefore does not count, and a marked household without a record
    // gets the same refusal.
    const std::optional<store::MovedOutHousehold> row =
        household->movedOut ? store::movedOutHouseholds::find(db, number) : std::nullopt;
    if (!row) {
        return refusedWith(QStringLiteral("该户未迁出，不能开具迁出证明"));
    }
    return readingOf(kMovedOutHouseholdFields,
                     {household->number, household->headName, household->address, row->moveOutDate, row->destination});
}

}  // namespace

// Built on the first call and never changed, so references to its rows and pointers from
// kindNamed() stay valid while the program runs. The form lists the kinds in this order and finds
// them by index, so a new row needs no change there.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> table = {
        {QStringLiteral("户籍证明（个人）"), QStringLiteral("户籍证明"), SubjectKind::Person, kRegisteredPersonFields,
         QStringLiteral("兹证明{姓名}（性别：{性别}，民族：{民族}，{出生日期}出生，身份证号：{身份证号}）"
                        "系我处登记的常住户籍人口，户号{户号}，与户主关系为{与户主关系}，住址为{住址}。特此证明。"),
         &registeredPerson},
        {QStringLiteral("户籍证明（家庭）"), QStringLiteral("户籍证明"), SubjectKind::Household,
         kRegisteredHouseholdFields,
         QStringLiteral("兹证明户号为{户号}的{户别}家庭户系我处登记的常住户籍，户主{户主姓名}，住址为{住址}，"
                        "户内现有登记人口{人数}人：{成员}。特此证明。"),
         &registeredHousehold},
        {QStringLiteral("迁出证明（个人）"), QStringLiteral("迁出证明"), SubjectKind::Person, kMovedOutPersonFields,
         QStringLiteral("兹证明{姓名}（身份证号：{身份证号}）原系我处户号{户号}的户籍人口，已于{迁出日期}"
                        "将户口迁往{迁往何地}。特此证明。"),
         &movedOutPerson},
        {QStringLiteral("迁出证明（家庭）"), QStringLiteral("迁出证明"), SubjectKind::Household,
         kMovedOutHouseholdFields,
         QStringLiteral("兹证明户号为{户号}的家庭户（户主{户主姓名}）原住{住址}，系我处登记的户籍，已于{迁出日期}"
                        "整户迁往{迁往何地}。特此证明。"),
         &movedOutHousehold},
    };
    return table;
}

// Compares the key and not the title, because the personal and the household kinds share titles.
const Kind* kindNamed(const QString& key) {
    const std::vector<Kind>& table = kinds();
    const auto found = std::find_if(table.begin(), table.end(), [&](const Kind& kind) { return kind.key == key; });
    return found == table.end() ? nullptr : &*found;
}

QString subjectCaption(SubjectKind subject) {
    return subject == SubjectKind::Person ? QStringLiteral("身份证号") : QStringLiteral("户号");
}

}  // namespace huji::certificates
