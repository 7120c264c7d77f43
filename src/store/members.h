#pragma once

#include <QList>
#include <QString>

#include "store/connection.h"

// Who belongs to a household, as its record screens list them before it is moved out or cancelled.
namespace huji::store::members {

struct Member {
    QString name;
    QString idNumber;
    QString relation;
};

// The household's persons in the order they were registered (the head first); none once it has moved out.
QList<Member> ofHousehold(Connection& db, const QString& householdNumber);

}  // namespace huji::store::members
