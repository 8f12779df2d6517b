#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AudioToolbox/SystemSounds.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Photos/PHPhotoLibrary.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIPasteboard.h"
#include "Platform/UIKit/UIWindow.h"
#include "Platform/WebKit/HeadlessWebEngine.h"
#include "Platform/WebKit/WKWebView.h"
#include "Pravix/Bridge/DeeplinkHandler.h"
#include "Pravix/Shell/AppConfig.h"
#include "Pravix/Shell/ModuleState.h"
#include "Pravix/WebScreens/HomeWVC.h"
#include "Pravix/WebScreens/WebScreenClasses.h"
#include "tests/support/TempDir.h"

namespace pravix::test {

// A fresh app for each test: virtual main-queue clock, empty user defaults, the bridge host
// "bridge.example", a bundle of the chosen variant over a resources folder of the test's own, named
// "Resources" as in real runs (its home pages and a copy of the app's storyboard), a key window,
// and the console captured.
class WebScreenFixture : public ::testing::Test {
protected:
    static constexpr const char* bridgeHost = "bridge.example";

    void SetUp() override {
        platform::dispatch::MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual);
        platform::foundation::UserDefaults::configureVolatile();
        platform::foundation::Device::current().reset();
        platform::uikit::UIApplication::shared().reset();
        platform::audiotoolbox::SystemSounds::shared().clear();
        platform::photos::PHPhotoLibrary::shared().reset();
        platform::uikit::UIPasteboard::general().setString(std::nullopt);
        AppConfig config;
        config.bridgeHost = bridgeHost;
        setAppConfig(config);
        launchToken.reset();
        refreshFlag = false;
        currentHomeWVC.reset();
        for (const char* page : {"anime-pixmo-prompt", "home", "image-enhance-home", "anime-pixmo-favpage"}) {
            writeResource(std::string("Pages/") + page + ".html", "<html></html>");
        }
        std::filesystem::copy(std::filesystem::path(PRAVIX_RESOURCES_DIR) / "Main.storyboard",
                              resources() / "Main.storyboard", std::filesystem::copy_options::recursive);
        useVariant("com.dovrel.tessaly");
        registerWebScreenClasses(*platform::uikit::ClassRegistry::shared());
        window = std::make_shared<platform::uikit::UIWindow>();
        console = std::make_unique<platform::foundation::ConsoleCapture>();
    }

    void TearDown() override {
        console.reset();
        currentHomeWVC.reset();
        window.reset();
        platform::uikit::UIApplication::shared().reset();
        setAppConfig(AppConfig{});
        launchToken.reset();
        refreshFlag = false;
        platform::dispatch::MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual);
        platform::foundation::Bundle::configureMain(std::nullopt, {});
    }

    void useVariant(std::optional<std::string> identifier) {
        platform::foundation::Bundle::configureMain(std::move(identifier), resources());
    }

    void writeResource(const std::string& relative, const std::string& contents) {
        const auto path = resources() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }

    const std::filesystem::path& resources() const { return resourcesFolder_; }

    // A page of the app: a file URL inside the resources folder.
    platform::foundation::URL appPage(const std::string& name = "anime-pixmo-prompt") const {
        return platform::foundation::URL::fileURLWithPath(resources() / "Pages" / (name + ".html"));
    }

    static platform::foundation::URL url(const std::string& text) {
        auto parsed = platform::foundation::URL::fromString(text);
        EXPECT_TRUE(parsed) << text;
        return *parsed;
    }

    // A web view that shows `page` (none: nothing loaded yet).
    static std::shared_ptr<platform::webkit::WKWebView> webViewShowing(const std::optional<platform::foundation::URL>& page) {
        auto webView = std::make_shared<platform::webkit::WKWebView>();
        if (page) {
            webView->loadRequest(platform::webkit::URLRequest(*page));
        }
        return webView;
    }

    static platform::webkit::HeadlessWebEngine& engine(const std::shared_ptr<platform::webkit::WKWebView>& webView) {
        return platform::webkit::HeadlessWebEngine::of(*webView);
    }

    // A screen of class T, made in code, showing `page` in its web view, as the window's visible
    // root. Its view is set directly, so its own start-up (viewDidLoad) does not run.
    template <class T>
    std::shared_ptr<T> shownScreen(const std::optional<platform::foundation::URL>& page) {
        auto screen = std::make_shared<T>();
        screen->setView(std::make_shared<platform::uikit::UIView>(platform::uikit::CGRect(0, 0, 390, 844)));
        auto webView = webViewShowing(page);
        screen->view()->addSubview(webView);
        screen->webView = webView;
        keep.push_back(webView);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        platform::dispatch::MainQueue::shared().drain();
        return screen;
    }

    std::shared_ptr<platform::uikit::Storyboard> storyboard() {
        return platform::uikit::Storyboard::open(resources() / "Main.storyboard");
    }

    // Runs one navigation through the dispatcher, sent by the main frame of the screen's page, and
    // returns its answer (which must come at once).
    std::optional<platform::webkit::WKNavigationActionPolicy> dispatch(const std::shared_ptr<SharedFeaturesVC>& screen,
                                                                      const std::string& urlText) {
        std::optional<platform::webkit::WKNavigationActionPolicy> answer;
        platform::webkit::WKDecisionHandler handler(
            urlText, [&answer](platform::webkit::WKNavigationActionPolicy policy) { answer = policy; });
        auto page = screen ? screen->webView.lock() : nullptr;
        DeeplinkHandler::shared().handleNavigation(screen, urlText, handler,
                                                   CommandSender::mainFrameOf(page ? page->URL() : std::nullopt));
        EXPECT_TRUE(handler.isAnswered()) << urlText;
        return answer;
    }

    static std::string bridgeURL(const std::string& pathAndPayload) {
        return std::string("https://") + bridgeHost + pathAndPayload;
    }

    // Console lines without the payload helper's own "decodedDataString: " lines.
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        for (auto& line : console->lines()) {
            if (line.rfind("decodedDataString: ", 0) != 0) {
                result.push_back(line);
            }
        }
        return result;
    }

    bool printed(const std::string& line) const {
        auto all = console->lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }

    static const std::vector<platform::audiotoolbox::SystemSoundID>& sounds() {
        return platform::audiotoolbox::SystemSounds::shared().played();
    }

    static void drain() { platform::dispatch::MainQueue::shared().drain(); }

    std::shared_ptr<platform::uikit::UIWindow> window;
    std::unique_ptr<platform::foundation::ConsoleCapture> console;
    // Outlets are weak: the web views made for screens live as long as the test.
    std::vector<std::shared_ptr<platform::webkit::WKWebView>> keep;

private:
    TempDir temp_;
    std::filesystem::path resourcesFolder_ = temp_.path() / "Resources";
};

}  // namespace pravix::test
