/*
 * Answers small questions about the running variant, the device and stored user defaults, mostly
 * by reading the main bundle, the device or user defaults on each call. The base bundle
 * identifier, with extension suffixes removed, is the key into the per-variant maps of AppConfig
 * and the variant constants. Only the two background colours are cached, in function-local
 * statics. signedInUserId also refreshes the module's stored user ids as a side effect.
 */
#include "Pravix/Shell/AppFacts.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIWindow.h"
#include "Platform/UIKit/UIWindowScene.h"
#include "Pravix/Shell/AppConfig.h"
#include "Pravix/Shell/ModuleState.h"
#include "Pravix/Shell/Variants.h"

namespace pravix {

namespace {

namespace foundation = platform::foundation;

void removeAll(std::string& text, std::string_view part) {
    std::size_t at = 0;
    // Searching resumes at the erase point, so an occurrence formed by the join is removed too:
    // ".watch.watchkitappkitapp" loses the inner part, then the rejoined ".watchkitapp".
    while ((at = text.find(part, at)) != std::string::npos) {
        text.erase(at, part.size());
    }
}

std::optional<std::int64_t> storedInteger(const std::string& key) {
    const auto value = foundation::UserDefaults::standard().objectForKey(key);
    // Empty when the key is unset, and otherwise whatever the stored object gives as an integer.
    return value ? value->asInteger() : std::nullopt;
}

std::optional<std::string> storedText(const std::string& key) {
    const auto value = foundation::UserDefaults::standard().objectForKey(key);
    return value ? value->asString() : std::nullopt;
}

// A missing catalogue colour must not take the screens down; a neutral light grey stands in.
platform::quartzcore::Color namedOrFallback(const std::string& name) {
    // Color::white(0.95) is the grey used whenever the colour catalogue has no colour of that
    // name.
    return platform::uikit::UIColor::named(name).value_or(platform::quartzcore::Color::white(0.95));
}

}  // namespace

// Each suffix is removed everywhere in turn, so for example "com.a.b.watchkitapp" and
// "com.a.b.urlShareExtension" both give "com.a.b".
std::string baseBundleIdentifier(std::string_view bundleIdentifier) {
    std::string base(bundleIdentifier);
    removeAll(base, ".watchkitapp");
    removeAll(base, ".quillforge");
    removeAll(base, ".urlShareExtension");
    return base;
}

std::string mainBaseBundleIdentifier() {
    // A bundle without an identifier yields " ", which matches no key of the default maps, so
    // lookups fall back.
    return baseBundleIdentifier(foundation::Bundle::main().bundleIdentifier().value_or(" "));
}

std::string appDisplayName() {
    return foundation::Bundle::main().infoString("CFBundleDisplayName").value_or("");
}

std::string deviceIdentifier() {
    return foundation::Device::current().identifierForVendor().value_or("NO UUID");
}

std::int64_t loadCount() { return storedInteger("loadcount").value_or(0); }

std::int64_t themeColorValue() { return storedInteger("themeColor").value_or(defaultThemeColorValue()); }

std::int64_t defaultThemeColorValue() {
    // The variant default is used both when "themeColor" is unset and when it holds no integer.
    return mainBaseBundleIdentifier() == variants::ebbrand ? 0x000000 : 0xFF6F5E;
}

std::string appStoreIdentifier() {
    const auto& ids = appConfig().appStoreIds;
    // Three steps: the variant's own id, then the config's "default", then the compiled-in
    // "default", which is needed because a config file can replace appStoreIds with a map lacking
    // "default".
    if (const auto own = ids.find(mainBaseBundleIdentifier()); own != ids.end()) {
        return own->second;
    }
    if (const auto fallback = ids.find("default"); fallback != ids.end()) {
        return fallback->second;
    }
    return AppConfig::defaultAppStoreIds().at("default");
}

std::optional<std::string> storedOnboardPrefs() { return storedText("onboardPrefs"); }

std::optional<std::string> signedInUserId() {
    // Both module globals are overwritten on every call, so a cleared user default also clears the
    // kept id; when both are set, the Apple id wins.
    appleUserId = storedText("appleUserId");
    googleUserId = storedText("googleUserId");
    return appleUserId ? appleUserId : googleUserId;
}

bool hasNotch() {
    const auto window = currentKeyWindow();
    if (!window) {
        return false;
    }
    const auto insets = window->windowSafeAreaInsets();
    // Landscape counts any side inset as a notch; every other orientation, including face-up or
    // unknown, goes by the top inset, so a top inset of 47 gives true and one of 20 gives false.
    switch (foundation::Device::current().orientation()) {
        case foundation::DeviceOrientation::LandscapeLeft:
        case foundation::DeviceOrientation::LandscapeRight:
            return insets.left > 0 || insets.right > 0;
        default:
            return insets.top >= 44;
    }
}

std::shared_ptr<platform::uikit::UIWindow> currentKeyWindow() {
    namespace uikit = platform::uikit;
    for (const auto& scene : uikit::UIApplication::shared().connectedScenes()) {
        if (scene->activationState() != uikit::UISceneActivationState::ForegroundActive) {
            continue;
        }
        const auto windowScene = std::dynamic_pointer_cast<uikit::UIWindowScene>(scene);
        if (!windowScene) {
            continue;
        }
        // The app has one window scene: the first foreground-active one decides.
        for (const auto& window : windowScene->windows()) {
            if (window->isKeyWindow()) {
                return window;
            }
        }
        // A foreground-active window scene with no key window ends the search with null instead of
        // trying later scenes.
        return nullptr;
    }
    return nullptr;
}

const platform::quartzcore::Color& backgroundColor1() {
    // Made on the first call only, so a colour added to the catalogue later in the run is not
    // picked up.
    static const platform::quartzcore::Color color = namedOrFallback("BackgroundColor1");
    return color;
}

const platform::quartzcore::Color& backgroundColor2() {
    static const platform::quartzcore::Color color = namedOrFallback("BackgroundColor2");
    return color;
}

}  // namespace pravix
