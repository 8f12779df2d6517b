#pragma once

namespace pravix {

// Registers the app's screen and view classes with the storyboard class registry. Called once at
// launch, before the first storyboard scene is instantiated; each screen or view class the
// storyboard names gets one line here.
void registerAppClasses();

}  // namespace pravix
