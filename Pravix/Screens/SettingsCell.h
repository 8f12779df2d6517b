#pragma once

#include <memory>
#include <string>

#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Pravix/Screens/SettingsCellBase.h"
#include "Pravix/Views/StandardView.h"

namespace pravix {

// A row of the settings list (reuse identifier "settingCell"), loaded from the storyboard's
// prototype: an icon on a black backing, the title and a disclosure arrow, and two separators, one
// between two rows of a group and one under a group's last row. The lower-case name is the cell's
// storyboard name.
//
// The cell lays its content out itself, from three distances the screen sets per row: the icon's
// backing sits `leading` in from the left and `iconTopConstraint` down from the top; the arrow sits
// `trailing` in from the right, level with the icon; the title runs between them. The separators
// lie along the bottom edge, the one between rows starting under the title. Sizes come from the
// storyboard. Changing a distance lays the cell out again. Main queue only.
class settingCell : public SettingsCellBase {
public:
    settingCell();
    explicit settingCell(const platform::uikit::CGRect& frame);

    std::weak_ptr<platform::uikit::UIImageView> icon;
    std::weak_ptr<StandardView> iconBack;
    std::weak_ptr<platform::uikit::UILabel> settingTitle;
    std::weak_ptr<platform::uikit::UIImageView> rightArrow;
    std::weak_ptr<platform::uikit::UIView> bottomline1;
    std::weak_ptr<platform::uikit::UIView> bottomline2;
    // The cell's own constraints (the cell holds them).
    std::weak_ptr<platform::uikit::NSLayoutConstraint> iconTopConstraint;
    std::weak_ptr<platform::uikit::NSLayoutConstraint> leading;
    std::weak_ptr<platform::uikit::NSLayoutConstraint> trailing;

    // Space between the icon's backing and the title, and between the title and the arrow.
    static constexpr double titleGap = 14;
    static constexpr double arrowGap = 8;

    // Outlets "icon", "iconBack", "settingTitle", "rightArrow", "bottomline1", "bottomline2".
    bool setOutlet(const std::string& name, const std::shared_ptr<platform::uikit::UIView>& view) override;
    void layoutSubviews() override;
};

}  // namespace pravix
