#pragma once

#include <QString>

namespace huji::store {

// The directory that holds the program; the register lives in its data/ folder.
QString programDirectory();
// Tests point the program at a temporary directory instead.
void setProgramDirectory(const QString& directory);

QString dataDirectory();
QString registerPath();
QString settingsPath();

}  // namespace huji::store
