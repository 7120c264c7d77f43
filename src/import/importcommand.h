#pragma once

#include <QString>
#include <QTextStream>

namespace huji::import {

// huji --import FILE [--good-rows-only]: the tables of the file named as the register's own are
// checked, the problems printed, and the rows written when none is refused (or, with goodRowsOnly,
// the others). The exit status: 0 written, 1 refused rows and nothing written, 2 the file or the
// register failed.
int importFromCommandLine(const QString& path, bool goodRowsOnly, QTextStream& out, QTextStream& err);

}  // namespace huji::import
