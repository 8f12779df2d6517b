#pragma once

namespace platform::uikit {
class ClassRegistry;
}

namespace pravix {

// Registers the view kit's classes under their own names, and the text fields' placeholder colour
// key, for the storyboard.
void registerViewKitClasses(platform::uikit::ClassRegistry& registry);

}  // namespace pravix
