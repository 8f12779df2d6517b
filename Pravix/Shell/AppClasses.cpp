/*
 * Fills the shared storyboard class registry: the shell's ViewController under its storyboard
 * name, then the web-screen, view-kit and language-screen classes through their own registration
 * functions.
 */
#include "Pravix/Shell/AppClasses.h"

#include "Platform/UIKit/ClassRegistry.h"
#include "Pravix/Screens/LanguageViewController.h"
#include "Pravix/Shell/ViewController.h"
#include "Pravix/Views/ViewKitClasses.h"
#include "Pravix/WebScreens/WebScreenClasses.h"

namespace pravix {

void registerAppClasses() {
    auto registry = platform::uikit::ClassRegistry::shared();
    registry->addController<ViewController>("ViewController");
    registerWebScreenClasses(*registry);
    registerViewKitClasses(*registry);
    LanguageViewController::registerStoryboardClasses(*registry);
}

}  // namespace pravix
