/*
 * Upper-cases UTF-8 text with GLib's locale-independent Unicode mapping. Text that is invalid
 * UTF-8 or holds a NUL byte is returned unchanged.
 */
#include "Platform/Foundation/TextCase.h"

#include <glib.h>

#include "Platform/Foundation/Utf8.h"

namespace platform::foundation {

std::string uppercased(std::string_view text) {
    if (!isValidUtf8(text) || text.find('\0') != std::string_view::npos) return std::string(text);
    gchar* upper = g_utf8_strup(text.data(), static_cast<gssize>(text.size()));
    std::string result = upper != nullptr ? upper : std::string(text);
    g_free(upper);
    return result;
}

}  // namespace platform::foundation
