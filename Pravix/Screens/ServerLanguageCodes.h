#pragma once

#include <string>

namespace pravix {

// Language codes come in two forms: the server form of the maker's language list and page query
// ("zh-CN", "iw") and the app form stored under "selected_language" and given to the app-language
// switcher ("zh-Hans", "he"). Every other code is the same in both. Comparisons are exact.

// Server form to app form: "zh-CN" -> "zh-Hans", "iw" -> "he", anything else unchanged.
std::string appLanguageCode(const std::string& serverCode);
// App form to server form: "zh-Hans" -> "zh-CN", "he" -> "iw", anything else unchanged.
std::string serverLanguageCodeOf(const std::string& appCode);

// The "&lang=" value of the common page query, from the stored "selected_language".
std::string serverLanguageCode();
// The "&simcountry=" value of the common page query: the second piece of the stored language,
// else the device's region, else empty.
std::string serverCountryCode();

}  // namespace pravix
