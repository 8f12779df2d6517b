/*
 * Registers every web screen, the screens they present and the web view under the class names
 * their storyboards use. Storyboard loading can then build the right type for each name. The
 * settings screen adds its own classes, cells included, through its own registration call.
 */
#include "Pravix/WebScreens/WebScreenClasses.h"

#include "Platform/WebKit/WKWebView.h"
#include "Pravix/Screens/LanguageViewController.h"
#include "Pravix/Screens/SettingsViewController.h"
#include "Pravix/WebScreens/ArticleViewController.h"
#include "Pravix/WebScreens/HomeWVC.h"
#include "Pravix/WebScreens/PreferencesViewController.h"
#include "Pravix/WebScreens/Tab2WVC.h"

namespace pravix {

void registerWebScreenClasses(platform::uikit::ClassRegistry& registry) {
    registry.addController<HomeWVC>("HomeWVC");
    registry.addController<ArticleViewController>("ArticleViewController");
    registry.addController<Tab2WVC>("Tab2WVC");
    registry.addController<PreferencesViewController>("PreferencesViewController");
    registry.addController<LanguageViewController>("LanguageViewController");
    SettingsViewController::registerStoryboardClasses(registry);
    registry.addView<platform::webkit::WKWebView>("WKWebView");
}

}  // namespace pravix
