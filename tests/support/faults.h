#pragma once

#include <QString>

// Tests make one kind of statement on one table fail, to show that an operation leaves no trace.
namespace huji::test::faults {

enum class Statement { Insert, Update, Delete };

// From now on every such statement on the table (a Chinese table name) fails in the register beside the program.
void failOn(const QString& table, Statement statement);
// Lets go of every fault failOn made; the register's own triggers stay.
void clearAll();

}  // namespace huji::test::faults
