#pragma once

#include <QString>

#include "store/connection.h"

// What the operator log's writing, reading and verifying share.
namespace huji::store::oplog {

// The chain's BLAKE2b hashes are this long.
inline constexpr int kHashBytes = 32;
inline const QString kSortableTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// SELECT of every column of the log, with the row key last.
QString selectRows(Connection& db);

}  // namespace huji::store::oplog
