#pragma once

// Wire JSON keeps the server's key order and tells whole numbers from decimals.
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
