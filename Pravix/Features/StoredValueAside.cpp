/*
 * Saves an unreadable stored value under the first free aside key and reports it.
 */
#include "Pravix/Features/StoredValueAside.h"

#include "Platform/Foundation/Console.h"

namespace pravix {

std::string keepStoredValueAside(platform::foundation::UserDefaults& userDefaults, const std::string& asideKey,
                                 platform::foundation::PropertyList value, const std::string& what) {
    std::string key = asideKey;
    // For example, with "k" and "k.2" both taken, the value goes to "k.3"; "k.1" is never used.
    for (int suffix = 2; userDefaults.objectForKey(key); ++suffix) {
        key = asideKey + "." + std::to_string(suffix);
    }
    userDefaults.set(std::move(value), key);
    platform::foundation::Console::print("Stored " + what + " could not be read; kept them under " + key);
    return key;
}

}  // namespace pravix
