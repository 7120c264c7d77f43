#pragma once

namespace huji {

// The first login of each calendar day starts that day's copy of the register (每日-yyyy-MM-dd.mdb in
// data/backup/) on a thread of its own, with its own connection, so the login never waits for it.
// A copy that fails is reported once, as a warning; the work goes on.
void StartDailyCopy();

// Waits for a copy under way and reports its failure now: before the program ends, and in tests.
void WaitForDailyCopy();

}  // namespace huji
