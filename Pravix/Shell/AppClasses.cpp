#include "Pravix/Shell/AppClasses.h"

#include "Platform/UIKit/ClassRegistry.h"
#include "Pravix/Shell/ViewController.h"
#include "Pravix/WebScreens/WebScreenClasses.h"

namespace pravix {

void registerAppClasses() {
    auto registry = platform::uikit::ClassRegistry::shared();
    registry->addController<ViewController>("ViewController");
    registerWebScreenClasses(*registry);
}

}  // namespace pravix
