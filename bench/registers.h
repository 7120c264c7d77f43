#pragma once

#include <QString>

#include "store/oplog.h"
#include "store/records.h"

namespace huji::bench {

// A register of about `persons` persons in households of 3 to 5, in a temporary program directory
// that the store is pointed at. Built once per size and kept for the whole benchmark run.
// Persons' identity card numbers are "ID<n>", households "H-<n>".
// On a PostgreSQL server (HUJI_BENCH_BACKEND=postgresql, the server from libpq's PG* variables) the
// register is a database of its own, dropped when the benchmark ends.
QString registerWithPersons(int persons);
bool onServer();
// Removes every register built, while the application object still exists.
void releaseRegisters();

// The register of that size with an operator log of `logRows` rows in one chain, by users "user0" to
// "user9", each about one household; built once per pair of sizes.
QString registerWithLog(int persons, int logRows);

// Who the operator log names for the benchmarks' work.
store::oplog::Actor actor();

// A new household of that number with plain values, and its head, as a registration enters them.
store::HouseholdRecord newHousehold(const QString& number);
store::PersonRecord newHead(const QString& idNumber, const QString& householdNumber);

// The identity card number of a person in the middle of the register of that size.
QString middlePerson(int persons);

// Screens drawn off any display, without the offscreen platform's warnings about sizing windows,
// which say nothing here. Before the application object is made.
void drawOffscreen();

// Runs the benchmarks the command line names, then removes the registers they built; inside the
// caller's application object.
int runBenchmarks(int argc, char** argv);

}  // namespace huji::bench
