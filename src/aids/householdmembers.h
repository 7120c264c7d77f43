#pragma once

#include <QList>
#include <QRect>

#include "store/members.h"

class QGroupBox;
class QWidget;

namespace huji {

// The household's members (name, identity card number, relation) on its record screen, so that the clerk
// sees who a move-out or cancellation takes with it before confirming. The list stands in the room the
// screen's designed fields leave free: beside them when it is wide enough, else below them; Tab reaches
// it where it stands in reading order.
QGroupBox* showHouseholdMembers(QWidget* screen, const QList<store::members::Member>& members);
// Reads the household's members and shows them; a failed reading is told to the operator and shows none.
QGroupBox* showMembers(QWidget* screen, const QString& householdNumber);

}  // namespace huji
