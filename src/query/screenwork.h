#pragma once

class QLabel;
class QWidget;

// What the two verification screens share: their heading.
namespace huji::query {

// The heading of a verification screen: its 宋体 title and the picture beside its rectangle.
void dressVerificationHeading(QLabel* heading, QLabel* picture);

}  // namespace huji::query
