#pragma once

#include "Platform/UIKit/ClassRegistry.h"

namespace pravix {

// Registers the storyboard classes of the web screens (HomeWVC, Tab2WVC, ArticleViewController,
// PreferencesViewController), of the screens they present (LanguageViewController,
// SettingsViewController with its cells) and the web view ("WKWebView").
void registerWebScreenClasses(platform::uikit::ClassRegistry& registry);

}  // namespace pravix
