#pragma once

#include <optional>
#include <string>

#include "Platform/QuartzCore/Geometry.h"

namespace pravix {

// One row of the settings list.
struct SettingItem {
    // Name of the row's icon image among the app's resources.
    std::optional<std::string> icon;
    // The row's key: it picks the row's action and, translated, gives its title.
    std::optional<std::string> name;
    // True: the row has no height and no action can reach it.
    std::optional<bool> hidden;

    // A blank row between two groups: empty name and icon, not hidden.
    static SettingItem spacer() { return {std::string(), std::string(), false}; }
    bool isSpacer() const { return name == "" && icon == "" && hidden == false; }
    bool isHidden() const { return hidden.value_or(false); }
};

// The safe-area insets of the key window, held while a row's margins are worked out.
struct UnsafeAreaSize {
    std::optional<platform::quartzcore::CGFloat> top;
    std::optional<platform::quartzcore::CGFloat> right;
    std::optional<platform::quartzcore::CGFloat> left;
    std::optional<platform::quartzcore::CGFloat> bottom;
};

// Whether the running variant is the recipe variant; worked out on first use and kept for the
// life of the process. Main queue only.
bool isRecipeVariant();
// Forgets the answer, so that the next use works it out again (for tests that switch variants).
void forgetRecipeVariant();

}  // namespace pravix
