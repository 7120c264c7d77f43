#pragma once

#include <QString>

// Tests make one kind of statement on one table fail, to show that an operation leaves no trace.
namespace huji::store::faults {

enum class Statement { Insert, Update, Delete };

// From now on every such statement on the table (a Chinese table name) fails in the register beside the program.
void failOn(const QString& table, Statement statement);
void clearAll();

}  // namespace huji::store::faults
