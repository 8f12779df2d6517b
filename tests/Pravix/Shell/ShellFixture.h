/*
 * Gives each shell test reset process-wide singletons and a resources folder of its own, which it
 * declares to the main bundle. SetUp resets every shared service and the shell's module state,
 * then writes an Info.json with a display name and a version, then selects a bundle identifier.
 * Tests that need a different bundle call writeResource and useBundle afterwards. Because the
 * bundle is configured over the folder path, files written later are still seen through it.
 * TearDown resets the application, the locale override and the main queue again, so their state
 * does not reach tests outside this fixture.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Platform/Ads/MobileAds.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Firebase/FirebaseApp.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Localization/LanguageSwitcher.h"
#include "Platform/UIKit/UIApplication.h"
#include "Pravix/Shell/AppConfig.h"
#include "Pravix/Shell/ModuleState.h"
#include "tests/support/TempDir.h"

namespace pravix::test {

// A fresh process for each test: virtual main-queue clock, empty user defaults, a bundle of the
// given variant over a small resources folder of the test's own, no device identifier, no
// application delegate or scenes, default configuration, module state as at start.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::dispatch::MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual);
        platform::foundation::UserDefaults::configureVolatile();
        platform::foundation::Device::current().reset();
        // The query tests rely on this "C" starting locale, which gives lang en and an empty
        // simcountry.
        platform::foundation::Locale::setCurrentOverride("C");
        platform::uikit::UIApplication::shared().reset();
        platform::localization::LanguageSwitcher::shared().reset();
        platform::ads::MobileAds::shared().reset();
        platform::firebase::FirebaseApp::reset();
        setAppConfig(AppConfig{});
        // These module-level values are cleared so that one test's launch token or stored user ids
        // do not reach the next test.
        launchToken.reset();
        refreshFlag = false;
        appleUserId.reset();
        googleUserId.reset();
        writeResource("Info.json", R"({"CFBundleDisplayName": "Pravix", "CFBundleVersion": "1"})");
        useBundle("com.dovrel.tessaly");
    }

    void TearDown() override {
        platform::uikit::UIApplication::shared().reset();
        platform::foundation::Locale::setCurrentOverride(std::nullopt);
        platform::dispatch::MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual);
    }

    void useBundle(std::optional<std::string> identifier) {
        // With std::nullopt the bundle has no identifier, but it still uses the same folder, so
        // resources written earlier stay visible.
        platform::foundation::Bundle::configureMain(std::move(identifier), resources_.path());
    }

    void writeResource(const std::string& relative, const std::string& contents) {
        const auto path = resources_.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete when the call returns.
        std::ofstream(path) << contents;
    }

    const std::filesystem::path& resources() const { return resources_.path(); }

    platform::foundation::UserDefaults& defaults() { return platform::foundation::UserDefaults::standard(); }

private:
    TempDir resources_;
};

}  // namespace pravix::test
