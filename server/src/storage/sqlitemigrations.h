#pragma once
// Schema steps of the SQLite store, applied in order. Version n of the schema
// is the state after the first n steps; append new steps, never edit old ones.
#include <string>
#include <vector>

namespace accountd {

const std::vector<std::string> &sqliteMigrations();

} // namespace accountd
