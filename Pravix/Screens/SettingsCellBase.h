#pragma once

#include <memory>
#include <vector>

#include "Platform/UIKit/NSLayoutConstraint.h"
#include "Platform/UIKit/UITableViewCell.h"

namespace pravix {

// What the two rows of the settings list share: each holds the distances its own layout reads, as
// constraints whose change lays the cell out again. Main queue only.
class SettingsCellBase : public platform::uikit::UITableViewCell {
public:
    void awakeFromNib() override;
    void didMoveToSuperview() override;

protected:
    explicit SettingsCellBase(const platform::uikit::CGRect& frame);
    // A new constraint of the cell, with the storyboard's distance for a phone.
    std::weak_ptr<platform::uikit::NSLayoutConstraint> addConstraint(platform::uikit::CGFloat constant);
    // Keeps `view` in the outlet when it is a View; false when it is not.
    template <class View>
    static bool keepOutlet(std::weak_ptr<View>& outlet, const std::shared_ptr<platform::uikit::UIView>& view) {
        auto typed = std::dynamic_pointer_cast<View>(view);
        outlet = typed;
        return typed != nullptr;
    }
    // The constant, or 0 when the constraint has gone.
    static platform::uikit::CGFloat constantOf(const std::weak_ptr<platform::uikit::NSLayoutConstraint>& constraint);

private:
    // The constraints learn which view to lay out once the cell is held by a shared pointer.
    void bindConstraints();

    std::vector<std::shared_ptr<platform::uikit::NSLayoutConstraint>> constraints_;
};

}  // namespace pravix
