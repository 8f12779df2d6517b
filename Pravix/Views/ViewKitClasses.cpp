/*
 * Registers each view class of the kit with the storyboard's class registry, every one under the
 * name of its own class. It then adds the placeholder colour key to text fields.
 */
#include "Pravix/Views/ViewKitClasses.h"

#include "Platform/UIKit/ClassRegistry.h"
#include "Pravix/Views/BaseButton.h"
#include "Pravix/Views/BaseImageView.h"
#include "Pravix/Views/BaseSwitch.h"
#include "Pravix/Views/DashedBorderView.h"
#include "Pravix/Views/DashedLineView.h"
#include "Pravix/Views/FadingView.h"
#include "Pravix/Views/RadioButton.h"
#include "Pravix/Views/StandardButton.h"
#include "Pravix/Views/StandardImageView.h"
#include "Pravix/Views/StandardLabel.h"
#include "Pravix/Views/StandardTableView.h"
#include "Pravix/Views/StandardTextView.h"
#include "Pravix/Views/StandardView.h"
#include "Pravix/Views/TextFieldPlaceholder.h"

namespace pravix {

void registerViewKitClasses(platform::uikit::ClassRegistry& registry) {
    // Each string is the name the storyboard uses for that class, so it must match the
    // storyboard's text as well as the type.
    registry.addView<BaseButton>("BaseButton");
    registry.addView<StandardButton>("StandardButton");
    registry.addView<BaseImageView>("BaseImageView");
    registry.addView<StandardImageView>("StandardImageView");
    registry.addView<StandardView>("StandardView");
    registry.addView<StandardLabel>("StandardLabel");
    registry.addView<StandardTableView>("StandardTableView");
    registry.addView<StandardTextView>("StandardTextView");
    registry.addView<BaseSwitch>("BaseSwitch");
    registry.addView<DashedLineView>("DashedLineView");
    registry.addView<DashedBorderView>("DashedBorderView");
    registry.addView<FadingView>("FadingView");
    registry.addView<RadioButton>("RadioButton");
    // The placeholder key extends the text field class rather than adding a class of its own, so
    // it is registered by its own helper and not with addView.
    registerTextFieldPlaceholderKey(registry);
}

}  // namespace pravix
