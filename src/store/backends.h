#pragma once

#include "store/registerlocation.h"

namespace huji::store {

class Backend;
struct RegisterSettings;

// The backend and location that a reading of the [register] settings names: the SQLite file beside
// the program unless they name a PostgreSQL server.
const Backend& backendOf(const RegisterSettings& settings);
RegisterLocation locationOf(const RegisterSettings& settings);

}  // namespace huji::store
