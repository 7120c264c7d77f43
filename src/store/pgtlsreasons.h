#pragma once

#include <QString>

namespace huji::store {

// Why libpq refused the register's server while setting up the encrypted, verified connection, in
// plain Chinese with what to set in huji.ini's [register] where that helps; empty when the text is
// not such a refusal. libpq speaks English or, on a Chinese workstation, its own Chinese: both are known.
QString tlsReasonOf(const QString& libpqText);

}  // namespace huji::store
