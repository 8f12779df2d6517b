#pragma once

#include <memory>

#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIWindow.h"
#include "Pravix/Features/ApiResponse.h"
#include "Pravix/Features/TokenResponse.h"

namespace pravix {

// The application delegate: runs the launch sequence once per process.
class AppDelegate : public platform::uikit::UIApplicationDelegate {
public:
    // The app's window; absent until a scene connects. Only SceneDelegate sets it.
    std::shared_ptr<platform::uikit::UIWindow> window;

    // Ignores the options, runs the launch sequence and answers true.
    bool applicationDidFinishLaunchingWithOptions(platform::uikit::UIApplication& application,
                                                  const platform::uikit::LaunchOptions& options) override;

    // The launch-token answer: prints it and keeps the token in memory.
    static void handleTokenResponse(const ApiResponse<TokenResponse>& response);
};

}  // namespace pravix
