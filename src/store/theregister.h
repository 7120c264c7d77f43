#pragma once

#include <QString>

namespace huji::store {

class Backend;

// The register this program keeps: its backend and its location in the backend's terms (the file's
// path, or the server's connection settings). The [register] settings are read once, when first
// asked, and again only when the program is pointed at another settings file or writes new ones.
struct RegisterInUse {
    const Backend* backend;
    QString location;
};

// Throws StoreError when the settings name no backend this program knows.
RegisterInUse registerInUse();
const Backend& registerBackend();
QString registerLocation();
// The register as the operator knows it. Throws StoreError.
QString registerDescription();
// True when the register has not been made yet. Throws StoreError.
bool registerMissing();

}  // namespace huji::store
