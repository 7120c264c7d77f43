#pragma once

#include <QString>

class QLabel;
class QWidget;

// What the two verification screens share: their heading.
namespace huji::query {

// The heading of a verification screen: its 宋体 title and the picture beside its rectangle.
void dressVerificationHeading(QLabel* heading, QLabel* picture);

enum class RecordLookup { Opened, Missing, Failed };
// Looks the household (or person) up and, when found, opens its query-and-modification screen in place
// of `from`. A failed read has been told to the operator; a missing record is for the caller to tell.
RecordLookup openHouseholdRecord(QWidget* from, const QString& number);
RecordLookup openPersonRecord(QWidget* from, const QString& idNumber);

}  // namespace huji::query
