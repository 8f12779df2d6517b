#include "Pravix/Views/ViewKitClasses.h"

#include "Platform/UIKit/ClassRegistry.h"
#include "Pravix/Views/RadioButton.h"
#include "Pravix/Views/StandardView.h"

namespace pravix {

void registerViewKitClasses(platform::uikit::ClassRegistry& registry) {
    registry.addView<StandardView>("StandardView");
    registry.addView<RadioButton>("RadioButton");
}

}  // namespace pravix
