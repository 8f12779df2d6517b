/*
 * Owns the constraints of both settings rows in a vector and hands them out as weak pointers, so
 * the cell keeps them alive. Each constraint learns the cell as its view in bindConstraints, which
 * runs on awakeFromNib and again on didMoveToSuperview.
 */
#include "Pravix/Screens/SettingsCellBase.h"

namespace pravix {

namespace uikit = platform::uikit;

SettingsCellBase::SettingsCellBase(const uikit::CGRect& frame) : UITableViewCell(frame) {}

std::weak_ptr<uikit::NSLayoutConstraint> SettingsCellBase::addConstraint(uikit::CGFloat constant) {
    constraints_.push_back(std::make_shared<uikit::NSLayoutConstraint>(constant));
    // The order of the calls sets the order in the vector.
    return constraints_.back();
}

uikit::CGFloat SettingsCellBase::constantOf(const std::weak_ptr<uikit::NSLayoutConstraint>& constraint) {
    const auto held = constraint.lock();
    return held ? held->constant() : 0;
}

void SettingsCellBase::bindConstraints() {
    const auto self = std::static_pointer_cast<uikit::UIView>(weak_from_this().lock());
    // If the cell is not yet owned by a shared pointer, binding is skipped and the later hook
    // tries again.
    if (!self) return;
    for (const auto& constraint : constraints_) constraint->setView(self);
}

void SettingsCellBase::awakeFromNib() {
    UITableViewCell::awakeFromNib();
    bindConstraints();
}

void SettingsCellBase::didMoveToSuperview() {
    UITableViewCell::didMoveToSuperview();
    bindConstraints();
}

}  // namespace pravix
