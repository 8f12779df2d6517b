/*
 * One process-wide pasteboard of optional text: each set bumps the change count and notifies the
 * observer.
 */
#include "Platform/UIKit/UIPasteboard.h"

namespace platform::uikit {

UIPasteboard& UIPasteboard::general() {
    static UIPasteboard pasteboard;
    return pasteboard;
}

void UIPasteboard::setString(std::optional<std::string> text) {
    string_ = std::move(text);
    ++changeCount_;
    if (observer_) observer_(string_);
}

}  // namespace platform::uikit
