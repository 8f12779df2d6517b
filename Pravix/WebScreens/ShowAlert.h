#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform::uikit {
class UIViewController;
}

namespace pravix {

// The kind of an alert, which sets its title.
enum class AlertType { success, error, info };

// "Success", "Error" or "Info".
std::string alertTitle(AlertType type);

// An alert titled by `type` with `message` and one "OK" action; choosing it closes the alert and
// then runs `handler` when given. The presentation is queued on the main queue, so the alert shows
// only after the caller's current work; until then the screen and the alert are held strongly.
void showAlert(const std::shared_ptr<platform::uikit::UIViewController>& screen, const std::string& message,
               AlertType type, std::function<void()> handler = nullptr);

}  // namespace pravix
