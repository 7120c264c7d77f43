#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "store/connection.h"

class QLabel;
class QWidget;

// What the screens of this subsystem share in how they answer the operator and how they are left.
namespace huji::query {

// Asks the register a yes-or-no question on a connection of its own; no answer when the look-up failed
// (the operator has been told).
std::optional<bool> askRegister(QWidget* screen, const std::function<bool(store::Connection&)>& question);

// The heading of a verification screen: its 宋体 title and the picture beside its rectangle.
void dressVerificationHeading(QLabel* heading, QLabel* picture);

// A verification screen gives way to the record screen it has filled; the menus stay locked.
void replaceWithRecord(QWidget* verification, QWidget* record);

}  // namespace huji::query
