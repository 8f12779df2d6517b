/*
 * Builds the app's standard single-button alerts. alertTitle maps an AlertType to the title, and
 * showAlert attaches one "OK" action that runs an optional handler. The presentation is deferred
 * to the main queue.
 */
#include "Pravix/WebScreens/ShowAlert.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UIKit/UIAlertController.h"

namespace pravix {

std::string alertTitle(AlertType type) {
    switch (type) {
        case AlertType::success: return "Success";
        case AlertType::error: return "Error";
        case AlertType::info: return "Info";
    }
    // Reached only by a value outside the three listed ones, which then gets the "Info" title.
    return "Info";
}

void showAlert(const std::shared_ptr<platform::uikit::UIViewController>& screen, const std::string& message,
               AlertType type, std::function<void()> handler) {
    namespace uikit = platform::uikit;
    auto alert = uikit::UIAlertController::create(alertTitle(type), message, uikit::UIAlertControllerStyle::Alert);
    alert->addAction(uikit::UIAlertAction{"OK", uikit::UIAlertActionStyle::Default,
                                          [handler = std::move(handler)](const uikit::UIAlertAction&) {
                                              // An empty handler is allowed, and choosing "OK"
                                              // then just closes the alert.
                                              if (handler) {
                                                  handler();
                                              }
                                          }});
    platform::dispatch::MainQueue::shared().async([screen, alert] {
        // With a null screen the alert is built but never shown.
        if (screen) {
            screen->presentViewController(alert, true);
        }
    });
}

}  // namespace pravix
