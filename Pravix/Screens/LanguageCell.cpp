/*
 * Binds the language row's two storyboard outlets by name, each only when the view has the
 * expected type.
 */
#include "Pravix/Screens/LanguageCell.h"

namespace pravix {

bool languageCell::setOutlet(const std::string& name, const std::shared_ptr<platform::uikit::UIView>& view) {
    if (name == "radioButton") {
        auto button = std::dynamic_pointer_cast<RadioButton>(view);
        if (!button) return false;
        radioButton = button;
        return true;
    }
    if (name == "langTitle") {
        auto label = std::dynamic_pointer_cast<platform::uikit::UILabel>(view);
        if (!label) return false;
        langTitle = label;
        return true;
    }
    // Any other outlet name is handed on to the table cell's own outlet handling.
    return UITableViewCell::setOutlet(name, view);
}

}  // namespace pravix
