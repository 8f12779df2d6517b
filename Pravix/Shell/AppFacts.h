#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/QuartzCore/Color.h"

namespace platform::uikit {
class UIWindow;
}

// Small facts about the running variant, the device and the stored state. Each is read afresh on
// every call (only the two background colours are made once). Main queue only.
namespace pravix {

// The bundle identifier with every ".watchkitapp", then ".quillforge", then ".urlShareExtension"
// removed; the variant key everywhere.
std::string baseBundleIdentifier(std::string_view bundleIdentifier);
// baseBundleIdentifier of the main bundle's identifier, or of a single blank when it has none.
std::string mainBaseBundleIdentifier();

// The bundle's "CFBundleDisplayName", or empty.
std::string appDisplayName();
// The device's identifier for the vendor as upper-case UUID text, or "NO UUID".
std::string deviceIdentifier();
// User defaults "loadcount" when it holds an integer number, else 0.
std::int64_t loadCount();
// User defaults "themeColor" (0xRRGGBB) when it holds an integer number, else the variant default.
std::int64_t themeColorValue();
// 0x000000 for the writing-assistant variant, 0xFF6F5E for every other.
std::int64_t defaultThemeColorValue();
// The App Store application id of the running variant, or the default id.
std::string appStoreIdentifier();
// User defaults "onboardPrefs" when it holds text.
std::optional<std::string> storedOnboardPrefs();
// Reloads appleUserId and googleUserId from user defaults, then gives the Apple id, else the
// Google id.
std::optional<std::string> signedInUserId();
// Whether the key window has a notch-sized safe area.
bool hasNotch();
// The key window of the first foreground-active window scene.
std::shared_ptr<platform::uikit::UIWindow> currentKeyWindow();

// The named colours "BackgroundColor1" and "BackgroundColor2", made on first read and kept.
const platform::quartzcore::Color& backgroundColor1();
const platform::quartzcore::Color& backgroundColor2();

}  // namespace pravix
