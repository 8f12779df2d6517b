/*
 * Shared fixture and helpers for the UIKit tests: a base test that puts the main queue, device,
 * application and screen style into a known state, a view controller that logs each life-cycle
 * call, and a prefix filter for those logs. Recording controllers hold a reference to the
 * fixture's log, so the log must outlive them. Tests then compare whole logs or the entries picked
 * out by only.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/Device.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"

namespace uikit_test {

using namespace platform::uikit;

// Every test starts with an empty main queue on the virtual clock, a fresh application and
// device, and captures the console.
class UIKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Virtual clock mode lets drain and advance decide when queued work and timers run.
        platform::dispatch::MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual);
        platform::foundation::Device::current().reset();
        UIApplication::shared().reset();
        UIScreen::main().setSystemUserInterfaceStyle(UIUserInterfaceStyle::Light);
    }
    void TearDown() override {
        // Resetting again on the way out keeps work or state this test left behind from reaching
        // the next one.
        platform::dispatch::MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual);
        UIApplication::shared().reset();
        platform::foundation::Device::current().reset();
    }
    static void drain() { platform::dispatch::MainQueue::shared().drain(); }
    // Moves the virtual clock forward by the given seconds so work that falls due in that span can
    // run.
    static void advance(double seconds) { platform::dispatch::MainQueue::shared().advance(seconds); }

    // Substring match over every captured console line; with no lines it gives false.
    bool consoleHas(const std::string& part) const {
        for (const auto& line : console.lines()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    platform::foundation::ConsoleCapture console;
    std::vector<std::string> log;
};

// A controller that writes its life cycle into a shared log as "<name>.<event>".
class RecordingController : public UIViewController {
public:
    RecordingController(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}

    void loadView() override {
        // Logged before the base builds the view.
        log_.push_back(name_ + ".loadView");
        UIViewController::loadView();
    }
    void viewDidLoad() override { log_.push_back(name_ + ".viewDidLoad"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + ".viewWillAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + ".viewDidAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + ".viewWillDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + ".viewDidDisappear"); }
    void viewWillLayoutSubviews() override { log_.push_back(name_ + ".viewWillLayoutSubviews"); }
    void viewDidLayoutSubviews() override { log_.push_back(name_ + ".viewDidLayoutSubviews"); }
    void willMoveToParentViewController(UIViewController* parent) override {
        // A null parent is logged as willMoveToNoParent, which is how removal shows up in the log.
        log_.push_back(name_ + (parent ? ".willMoveToParent" : ".willMoveToNoParent"));
    }
    void didMoveToParentViewController(UIViewController* parent) override {
        log_.push_back(name_ + (parent ? ".didMoveToParent" : ".didMoveToNoParent"));
    }
    void viewWillTransitionToSizeWithTransitionCoordinator(CGSize size,
                                                           UIViewControllerTransitionCoordinator& coordinator) override {
        // Sizes are truncated to whole numbers, so 844 by 390 is logged as
        // "viewWillTransitionToSize 844x390".
        log_.push_back(name_ + ".viewWillTransitionToSize " + std::to_string(int(size.width)) + "x" +
                       std::to_string(int(size.height)));
        UIViewController::viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// The entries of `log` that start with `prefix`, in order.
inline std::vector<std::string> only(const std::vector<std::string>& log, const std::string& prefix) {
    std::vector<std::string> result;
    for (const auto& entry : log) {
        // rfind from position 0 tests only the start, so this is a prefix match; an empty prefix
        // keeps every entry.
        if (entry.rfind(prefix, 0) == 0) result.push_back(entry);
    }
    return result;
}

}  // namespace uikit_test
