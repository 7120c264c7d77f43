#pragma once

#include <QString>

#include "store/registerlocation.h"

namespace huji::store {

class Backend;

// The register this program keeps: its backend and its location (the file's path, or the server's
// database). The [register] settings are read once, when first asked, and again only when the
// program is pointed at another settings file or writes new ones.
struct RegisterInUse {
    const Backend* backend;
    RegisterLocation location;
};

// Throws StoreError when the settings name no backend this program knows.
RegisterInUse registerInUse();
const Backend& registerBackend();
// Where the register lies. Throws StoreError.
RegisterLocation registerLocation();
// The register as the operator knows it. Throws StoreError.
QString registerDescription();
// True when the register has not been made yet. Throws StoreError.
bool registerMissing();

}  // namespace huji::store
