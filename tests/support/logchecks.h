#pragma once

#include <QList>
#include <QStringList>

#include "support/fixture.h"

namespace huji::test {

// What a restore leaves of the operator log: every row it held before, then the restore's own row,
// the chain intact.
bool logKeptThenRestoreRow(const RegisterFixture& fixture, const QList<QStringList>& before);

}  // namespace huji::test
