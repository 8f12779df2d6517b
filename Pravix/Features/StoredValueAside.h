#pragma once

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"

#include <string>

namespace pravix {

// Keeps a stored value that could not be read under `asideKey` (or "<asideKey>.2", ".3", ... when
// earlier copies are there: none is overwritten) before its own key is written anew, and says so
// in one console line: "Stored <what> could not be read; kept them under <key>". Returns the key.
std::string keepStoredValueAside(platform::foundation::UserDefaults& userDefaults, const std::string& asideKey,
                                 platform::foundation::PropertyList value, const std::string& what);

}  // namespace pravix
