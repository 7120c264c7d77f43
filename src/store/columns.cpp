/*
 * Ties the column names of each register table to the members of the record that holds its rows,
 * one pair per column. ColumnTable turns each list into SELECT, INSERT and UPDATE text and then
 * binds and reads values by position, so the order of the pairs here is the order of the question
 * marks and of the fields read back. Each list is built when its function is first called and is
 * handed out by const reference. The names go into the SQL as they stand, so they must match the
 * database's columns character for character.
 */
#include "store/columns.h"

namespace huji::store::columns {

// The flag is the one pair of the eight that insert() leaves out: it names seven columns with
// seven question marks, while select() lists all eight and reads the flag last. A column without a
// value reads back as false, because only the text 是 sets the flag.
const ColumnTable<HouseholdRecord>& households() {
    using R = HouseholdRecord;
    // A function-local static is built once, even when several threads make the first call
    // together, and it lasts until the program ends, so callers may keep the reference.
    static const ColumnTable<R> table(QStringLiteral("户口表"), {
                                                                    {QStringLiteral("户别"), &R::category},
                                                                    {QStringLiteral("户主姓名"), &R::headName},
                                                                    {QStringLiteral("户号"), &R::number},
                                                                    {QStringLiteral("住址"), &R::address},
                                                                    {QStringLiteral("登记日期"), &R::registrationDate},
                                                                    {QStringLiteral("迁入日期"), &R::moveInDate},
                                                                    {QStringLiteral("何地迁入"), &R::moveInFrom},
                                                                    {QStringLiteral("是否已迁出"), &R::movedOut},
                                                                });
    return table;
}

// Sixteen columns, fifteen of them written for a new person. 户号 fills householdNumber here but
// number in households(), so the same column name serves a look-up in both tables while the
// members differ.
const ColumnTable<PersonRecord>& persons() {
    using R = PersonRecord;
    // The member's type selects the handling as text, number or flag. Two members of the same type
    // are not told apart, so a name paired with the wrong one still compiles and puts values in
    // the wrong column.
    static const ColumnTable<R> table(QStringLiteral("人口表"), {
                                                                    {QStringLiteral("姓名"), &R::name},
                                                                    {QStringLiteral("身份证号"), &R::idNumber},
                                                                    {QStringLiteral("与户主关系"), &R::relation},
                                                                    {QStringLiteral("性别"), &R::sex},
                                                                    {QStringLiteral("出生地"), &R::birthPlace},
                                                                    {QStringLiteral("民族"), &R::ethnicGroup},
                                                                    {QStringLiteral("籍贯"), &R::nativePlace},
                                                                    {QStringLiteral("出生日期"), &R::birthDate},
                                                                    {QStringLiteral("文化程度"), &R::education},
                                                                    {QStringLiteral("婚姻状况"), &R::maritalStatus},
                                                                    {QStringLiteral("工作单位"), &R::employer},
                                                                    {QStringLiteral("职业"), &R::occupation},
                                                                    {QStringLiteral("户号"), &R::householdNumber},
                                                                    {QStringLiteral("迁入日期"), &R::moveInDate},
                                                                    {QStringLiteral("何地迁入"), &R::moveInFrom},
                                                                    {QStringLiteral("是否已迁出"), &R::movedOut},
                                                                });
    return table;
}

// Covers the same 人口表 as persons(), but is shaped for an UPDATE: assignments() gives "姓名 = ?, 身份证号
// = ?, …" with six question marks. A value for the WHERE clause is therefore bound seventh, after
// those from values().
const ColumnTable<PersonCorrection>& personCorrections() {
    using R = PersonCorrection;
    // 职业 stands before 工作单位 here and after it in persons(), so values taken through one list must
    // not be read by position through the other.
    static const ColumnTable<R> table(QStringLiteral("人口表"), {
                                                                    {QStringLiteral("姓名"), &R::name},
                                                                    {QStringLiteral("身份证号"), &R::idNumber},
                                                                    {QStringLiteral("文化程度"), &R::education},
                                                                    {QStringLiteral("婚姻状况"), &R::maritalStatus},
                                                                    {QStringLiteral("职业"), &R::occupation},
                                                                    {QStringLiteral("工作单位"), &R::employer},
                                                                });
    return table;
}

// 密码 is paired with passwordHash, so select() fetches the hash along with the name. Where the name
// is enough, only() with 用户名 makes a list that leaves the hash out.
const ColumnTable<UserRecord>& users() {
    using R = UserRecord;
    static const ColumnTable<R> table(QStringLiteral("用户表"), {
                                                                    {QStringLiteral("用户名"), &R::name},
                                                                    {QStringLiteral("密码"), &R::passwordHash},
                                                                });
    return table;
}

// Without a flag, written() equals columns() and the INSERT names all four, bound as date,
// destination, household number, head's name.
const ColumnTable<MovedOutHousehold>& movedOutHouseholds() {
    using R = MovedOutHousehold;
    static const ColumnTable<R> table(QStringLiteral("户迁出表"), {
                                                                      {QStringLiteral("迁出日期"), &R::moveOutDate},
                                                                      {QStringLiteral("迁往何地"), &R::destination},
                                                                      {QStringLiteral("户号"), &R::householdNumber},
                                                                      {QStringLiteral("户主姓名"), &R::headName},
                                                                  });
    return table;
}

// The first two columns match movedOutHouseholds(), but the third is the person's name here and
// the household number there. A row given as texts must be read through its own table's list.
const ColumnTable<MovedOutPerson>& movedOutPersons() {
    using R = MovedOutPerson;
    static const ColumnTable<R> table(QStringLiteral("人迁出表"), {
                                                                      {QStringLiteral("迁出日期"), &R::moveOutDate},
                                                                      {QStringLiteral("迁往何地"), &R::destination},
                                                                      {QStringLiteral("姓名"), &R::name},
                                                                      {QStringLiteral("身份证号"), &R::idNumber},
                                                                      {QStringLiteral("户号"), &R::householdNumber},
                                                                  });
    return table;
}

// The ten columns take positions 0 to 9, so a query that selects list() and then the row key finds
// the key at value(10). Adding a column here moves the key by one.
const ColumnTable<oplog::Row>& logRows() {
    using R = oplog::Row;
    // insert() names 哈希 along with the rest, so a row needs its final hash before values() is
    // taken from it.
    static const ColumnTable<R> table(QStringLiteral("操作日志"), {
                                                                      {QStringLiteral("序号"), &R::sequence},
                                                                      {QStringLiteral("时间"), &R::time},
                                                                      {QStringLiteral("排序时间"), &R::sortableTime},
                                                                      {QStringLiteral("用户"), &R::user},
                                                                      {QStringLiteral("工作站"), &R::workstation},
                                                                      {QStringLiteral("操作"), &R::kind},
                                                                      {QStringLiteral("对象"), &R::record},
                                                                      {QStringLiteral("相关对象"), &R::related},
                                                                      {QStringLiteral("详情"), &R::details},
                                                                      {QStringLiteral("哈希"), &R::hash},
                                                                  });
    return table;
}

}  // namespace huji::store::columns
