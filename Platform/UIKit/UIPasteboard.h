#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform::uikit {

// The general pasteboard. Headless it keeps the text; the desktop host mirrors it to the GDK
// clipboard through the change observer.
class UIPasteboard {
public:
    static UIPasteboard& general();

    std::optional<std::string> string() const { return string_; }
    void setString(std::optional<std::string> text);
    std::int64_t changeCount() const { return changeCount_; }

    void setChangeObserver(std::function<void(const std::optional<std::string>&)> observer) {
        observer_ = std::move(observer);
    }

private:
    UIPasteboard() = default;
    std::optional<std::string> string_;
    std::int64_t changeCount_ = 0;
    std::function<void(const std::optional<std::string>&)> observer_;
};

}  // namespace platform::uikit
