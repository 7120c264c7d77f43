/*
 * Pairs the columns of an imported table with those of the register by name, and puts rows into
 * the register's order. matchByName builds one source per register column and matchedRow applies
 * that list to a row, so the values come out in the order of store::tableColumns. Names are
 * compared in a normalised form, first as the register writes them, then through a table of
 * English equivalents.
 */
#include "import/columnmatch.h"

#include <QHash>

namespace huji::import {

namespace {

// Drops blanks, underscores and hyphens and folds case, so birth_date, Birth Date and birthDate
// all become birthdate. Both sides of a comparison must pass through here.
QString normalised(const QString& name) {
    QString plain;
    for (const QChar c : name) {
        if (!c.isSpace() && c != u'_' && c != u'-') {
            plain += c.toCaseFolded();
        }
    }
    return plain;
}

// What each column holds, in English, as other systems name their columns.
const QHash<QString, QStringList>& englishNames() {
    // Looked up by the register's exact column name, so a key must be spelled as
    // store::tableColumns gives it. A column without an entry matches by its own name alone.
    static const QHash<QString, QStringList> names = {
        {QStringLiteral("户别"), {QStringLiteral("category")}},
        {QStringLiteral("户主姓名"), {QStringLiteral("headName"), QStringLiteral("head")}},
        {QStringLiteral("户号"), {QStringLiteral("householdNumber"), QStringLiteral("household")}},
        {QStringLiteral("住址"), {QStringLiteral("address")}},
        {QStringLiteral("登记日期"), {QStringLiteral("registrationDate")}},
        {QStringLiteral("迁入日期"), {QStringLiteral("moveInDate")}},
        {QStringLiteral("何地迁入"), {QStringLiteral("moveInFrom")}},
        {QStringLiteral("是否已迁出"), {QStringLiteral("movedOut")}},
        {QStringLiteral("姓名"), {QStringLiteral("name")}},
        {QStringLiteral("身份证号"), {QStringLiteral("idNumber"), QStringLiteral("id")}},
        {QStringLiteral("与户主关系"), {QStringLiteral("relation")}},
        {QStringLiteral("性别"), {QStringLiteral("sex"), QStringLiteral("gender")}},
        {QStringLiteral("出生地"), {QStringLiteral("birthPlace")}},
        {QStringLiteral("民族"), {QStringLiteral("ethnicGroup")}},
        {QStringLiteral("籍贯"), {QStringLiteral("nativePlace")}},
        {QStringLiteral("出生日期"), {QStringLiteral("birthDate")}},
        {QStringLiteral("文化程度"), {QStringLiteral("education")}},
        {QStringLiteral("婚姻状况"), {QStringLiteral("maritalStatus")}},
        {QStringLiteral("工作单位"), {QStringLiteral("employer")}},
        {QStringLiteral("职业"), {QStringLiteral("occupation")}},
        {QStringLiteral("迁出日期"), {QStringLiteral("moveOutDate")}},
        {QStringLiteral("迁往何地"), {QStringLiteral("destination")}},
    };
    return names;
}

bool namesAgree(const QString& registerColumn, const QString& sourceColumn) {
    const QString source = normalised(sourceColumn);
    if (source == normalised(registerColumn)) {
        return true;
    }
    for (const QString& english : englishNames().value(registerColumn)) {
        if (source == normalised(english)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// registerTableNamed searches this list too, so a table left out of it is not recognised by name.
const QList<store::RegisterTable>& importTables() {
    static const QList<store::RegisterTable> tables = {store::RegisterTable::Households, store::RegisterTable::Persons,
                                                       store::RegisterTable::MovedOutHouseholds,
                                                       store::RegisterTable::MovedOutPersons};
    return tables;
}

ColumnMatch matchByName(store::RegisterTable table, const SourceTable& source) {
    ColumnMatch match;
    for (const QString& column : store::tableColumns(table)) {
        // Stays at column -1 with an empty text when nothing matches, and is appended all the same
        // so that positions keep to the register's columns.
        ColumnSource found;
        for (int i = 0; i < source.columns.size(); ++i) {
            // The leftmost readable column that agrees wins: with both id and idNumber present,
            // the one standing first is taken.
            if (source.unreadable.value(i).isEmpty() && namesAgree(column, source.columns.at(i))) {
                found.column = i;
                break;
            }
        }
        match << found;
    }
    return match;
}

std::optional<store::RegisterTable> registerTableNamed(const QString& name) {
    for (const store::RegisterTable table : importTables()) {
        if (normalised(store::tableName(table)) == normalised(name)) {
            return table;
        }
    }
    return std::nullopt;
}

QStringList matchedRow(const ColumnMatch& match, const QStringList& row) {
    QStringList values;
    for (const ColumnSource& source : match) {
        // A column index goes before the fixed text. The row a, b, c with the sources column 2 and
        // fixed x gives c, x. An index past the row's end gives the empty text.
        values << (source.column >= 0 ? row.value(source.column) : source.fixed);
    }
    return values;
}

}  // namespace huji::import
