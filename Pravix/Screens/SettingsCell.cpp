/*
 * Lays out a settings row by hand, outside auto layout. After the base layout it reads three
 * distances from constraints that the base class owns; a constraint that has gone reads as 0. Each
 * outlet still alive is positioned within the content bounds, and the icon itself is not moved
 * here. The icon's backing goes first because its size sets where the title starts and the middle
 * line shared by the title and the arrow. The arrow then sets where the title ends. Outlets arrive
 * by name, and names not handled here pass to the base class.
 */
#include "Pravix/Screens/SettingsCell.h"

#include <algorithm>

namespace pravix {

namespace uikit = platform::uikit;

// A cell made without a frame starts at 320 by 62 points.
settingCell::settingCell() : settingCell(uikit::CGRect{0, 0, 320, 62}) {}

// The screen sets every distance again for each row.
settingCell::settingCell(const uikit::CGRect& frame)
    : SettingsCellBase(frame), iconTopConstraint(addConstraint(15)), leading(addConstraint(24)),
      trailing(addConstraint(24)) {}

bool settingCell::setOutlet(const std::string& name, const std::shared_ptr<uikit::UIView>& view) {
    if (name == "icon") return keepOutlet(icon, view);
    if (name == "iconBack") return keepOutlet(iconBack, view);
    if (name == "settingTitle") return keepOutlet(settingTitle, view);
    if (name == "rightArrow") return keepOutlet(rightArrow, view);
    if (name == "bottomline1") return keepOutlet(bottomline1, view);
    if (name == "bottomline2") return keepOutlet(bottomline2, view);
    return SettingsCellBase::setOutlet(name, view);
}

void settingCell::layoutSubviews() {
    SettingsCellBase::layoutSubviews();
    const uikit::CGRect area = contentView()->bounds();
    const double left = constantOf(leading);
    const double right = area.width() - constantOf(trailing);
    const double top = constantOf(iconTopConstraint);

    double titleX = left;
    double middle = area.midY();
    if (auto back = iconBack.lock()) {
        const uikit::CGSize size = back->frame().size;
        // The backing keeps the size it was given; only its origin moves.
        back->setFrame({left, top, size.width, size.height});
        titleX = left + size.width + titleGap;
        // For example, top 15 and a 32-high backing put the row's middle at 31. Without a backing,
        // the title starts at `leading` and the middle is the content's mid-height.
        middle = top + size.height / 2;
    }
    double titleRight = right;
    if (auto arrow = rightArrow.lock()) {
        const uikit::CGSize size = arrow->frame().size;
        // For example, a 320-wide content with trailing 24 puts the arrow's right edge at 296.
        arrow->setFrame({right - size.width, middle - size.height / 2, size.width, size.height});
        titleRight = right - size.width - arrowGap;
    }
    if (auto title = settingTitle.lock()) {
        const double height = title->frame().size.height;
        // The width is clamped at zero, so a narrow cell holding a wide backing and arrow gets no
        // negative width.
        title->setFrame({titleX, middle - height / 2, std::max(0.0, titleRight - titleX), height});
    }
    if (auto line = bottomline1.lock()) {
        const double height = line->frame().size.height;
        // The separator between rows starts at the title's x. For example, leading 24 plus a
        // 32-wide backing plus the 14 gap puts it at 70.
        line->setFrame({titleX, area.height() - height, std::max(0.0, area.width() - titleX), height});
    }
    if (auto line = bottomline2.lock()) {
        const double height = line->frame().size.height;
        line->setFrame({0, area.height() - height, area.width(), height});
    }
}

}  // namespace pravix
