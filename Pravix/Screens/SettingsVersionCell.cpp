/*
 * Lays out the version row from two constraint distances, each read as 0 once its constraint has
 * gone. The box is framed first, so the label can take the box's width. When there is no box, the
 * label falls back to the content's width.
 */
#include "Pravix/Screens/SettingsVersionCell.h"

#include <algorithm>

namespace pravix {

namespace uikit = platform::uikit;

settingCell2::settingCell2() : settingCell2(uikit::CGRect{0, 0, 320, 62}) {}

// The screen sets both distances again when it shows the row.
settingCell2::settingCell2(const uikit::CGRect& frame)
    : SettingsCellBase(frame), viewTopConstraint(addConstraint(25)), labelTopConstraint(addConstraint(15)) {}

bool settingCell2::setOutlet(const std::string& name, const std::shared_ptr<uikit::UIView>& view) {
    if (name == "version") return keepOutlet(version, view);
    if (name == "versionBox") return keepOutlet(versionBox, view);
    return SettingsCellBase::setOutlet(name, view);
}

void settingCell2::layoutSubviews() {
    SettingsCellBase::layoutSubviews();
    const uikit::CGRect area = contentView()->bounds();
    const double boxTop = constantOf(viewTopConstraint);
    const auto box = versionBox.lock();
    // The box height is the content height less the top, clamped at zero. For example, 62 high
    // with top 25 gives 37, and a top above 62 gives 0.
    if (box) box->setFrame({0, boxTop, area.width(), std::max(0.0, area.height() - boxTop)});
    if (auto label = version.lock()) {
        const double width = box ? box->bounds().width() : area.width();
        // The label keeps the height it was given; only its origin and width change.
        label->setFrame({0, constantOf(labelTopConstraint), width, label->frame().size.height});
    }
}

}  // namespace pravix
