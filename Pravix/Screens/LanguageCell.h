#pragma once

#include <memory>
#include <string>

#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UITableViewCell.h"
#include "Pravix/Views/RadioButton.h"

namespace pravix {

// A row of the language list (reuse identifier "languageCell"), loaded from the storyboard's
// prototype; the screen fills it. The lower-case name is the cell's storyboard name.
class languageCell : public platform::uikit::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;

    std::weak_ptr<RadioButton> radioButton;
    std::weak_ptr<platform::uikit::UILabel> langTitle;

    // Outlets "radioButton" and "langTitle".
    bool setOutlet(const std::string& name, const std::shared_ptr<platform::uikit::UIView>& view) override;
};

}  // namespace pravix
