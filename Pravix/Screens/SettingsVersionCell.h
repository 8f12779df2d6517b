#pragma once

#include <memory>
#include <string>

#include "Platform/UIKit/UILabel.h"
#include "Pravix/Screens/SettingsCellBase.h"

namespace pravix {

// The settings list's version row (reuse identifier "settingCell2"), loaded from the storyboard's
// prototype. Its content box sits `viewTopConstraint` down from the top of the cell, across the
// whole width, and holds the `version` label `labelTopConstraint` down from the box's top, across
// the box. Changing a distance lays the cell out again. The name is the cell's storyboard name.
// Main queue only.
class settingCell2 : public SettingsCellBase {
public:
    settingCell2();
    explicit settingCell2(const platform::uikit::CGRect& frame);

    std::weak_ptr<platform::uikit::UILabel> version;
    // The box that holds the label.
    std::weak_ptr<platform::uikit::UIView> versionBox;
    // The cell's own constraints (the cell holds them).
    std::weak_ptr<platform::uikit::NSLayoutConstraint> viewTopConstraint;
    std::weak_ptr<platform::uikit::NSLayoutConstraint> labelTopConstraint;

    // Outlets "version" and "versionBox".
    bool setOutlet(const std::string& name, const std::shared_ptr<platform::uikit::UIView>& view) override;
    void layoutSubviews() override;
};

}  // namespace pravix
