#pragma once

namespace platform::uikit {
class ClassRegistry;
}

namespace pravix {

// Registers the view kit's classes under their own names, for the storyboard.
void registerViewKitClasses(platform::uikit::ClassRegistry& registry);

}  // namespace pravix
