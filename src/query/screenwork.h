#pragma once

class QLabel;
class QWidget;

// What the two verification screens share: their heading, and how they give way to the record they found.
namespace huji::query {

// The heading of a verification screen: its 宋体 title and the picture beside its rectangle.
void dressVerificationHeading(QLabel* heading, QLabel* picture);

// A verification screen gives way to the record screen it has filled; the menus stay locked.
void replaceWithRecord(QWidget* verification, QWidget* record);

}  // namespace huji::query
