// Page commands: finding the command row for a navigation, and one whole dispatch of a command on
// the headless engine, against a bare loop of substring searches over the same match texts.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <array>
#include <memory>
#include <string>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/WebKit/HeadlessWebEngine.h"
#include "Platform/WebKit/WKDecisionHandler.h"
#include "Platform/WebKit/WKWebView.h"
#include "Pravix/Bridge/CommittedPageTrust.h"
#include "Pravix/Bridge/DeeplinkHandler.h"
#include "Pravix/Shell/AppConfig.h"
#include "Pravix/WebScreens/HomeWVC.h"
#include "bench/BenchSupport.h"

namespace {

std::string bridgeURL(const std::string& pathAndPayload) {
    return "https://" + pravix::appConfig().bridgeHost + pathAndPayload;
}

// The last row, so that every row is tried first.
std::string lastRowURL() { return bridgeURL("/create/%7B%22model%22%3A%22x%22%7D"); }
std::string regenerateURL() { return bridgeURL("/regenerate"); }

// The bare side: the same match texts, made once, searched in table order.
const std::array<std::string, pravix::DeeplinkHandler::rowCount>& bareMatchTexts() {
    static const auto texts = [] {
        std::array<std::string, pravix::DeeplinkHandler::rowCount> made;
        for (std::size_t i = 0; i < made.size(); ++i) {
            made[i] = pravix::appConfig().bridgeHost + std::string(pravix::DeeplinkHandler::commandTable()[i].path);
        }
        return made;
    }();
    return texts;
}

std::size_t bareMatch(const std::string& url) {
    const auto& texts = bareMatchTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (url.find(texts[i]) != std::string::npos) {
            return i;
        }
    }
    return texts.size();
}

void appMatch(benchmark::State& state, const std::string& url) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(pravix::DeeplinkHandler::matchingRow(url));
    }
}

void bareMatchLoop(benchmark::State& state, const std::string& url) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(bareMatch(url));
    }
}

// A home screen made in code whose headless web view shows a page of the app's resources.
struct HomeScreen {
    std::shared_ptr<pravix::HomeWVC> screen = std::make_shared<pravix::HomeWVC>();
    std::shared_ptr<platform::webkit::WKWebView> webView;

    explicit HomeScreen(const std::filesystem::path& page) {
        screen->setView(std::make_shared<platform::uikit::UIView>(platform::uikit::CGRect(0, 0, 390, 844)));
        showPage(page);
    }
    // A fresh web view: the headless engine keeps every script it was given.
    void showPage(const std::filesystem::path& page) {
        webView = std::make_shared<platform::webkit::WKWebView>();
        webView->loadRequest(platform::webkit::URLRequest(platform::foundation::URL::fileURLWithPath(page)));
        platform::webkit::HeadlessWebEngine::of(*webView).definePageFunction("reloadPage");
        screen->webView = webView;
        platform::dispatch::MainQueue::shared().drain();
    }
};

// The dispatcher decides the navigation and answers it; the page then runs the call the command
// queued for it ("reloadPage()").
void appDispatch(benchmark::State& state) {
    pravix::bench::ScratchFolder resources;
    const auto page = resources.path() / "Pages" / "anime-pixmo-prompt.html";
    pravix::bench::writeFile(page, "<html></html>");
    platform::foundation::Bundle::configureMain("com.dovrel.tessaly", resources.path());
    // The dispatcher runs inside a turn of the main loop, on the thread that turns it.
    g_main_context_iteration(nullptr, FALSE);
    HomeScreen home(page);
    const std::string url = regenerateURL();
    // As the screen does: the page's trust is decided at its commit, each command asks who sent it.
    pravix::CommittedPageTrust trust;
    const auto pageURL = platform::foundation::URL::fileURLWithPath(page);
    trust.pageCommitted(pageURL);
    platform::webkit::WKFrameInfo mainFrame;
    mainFrame.request = platform::webkit::URLRequest(pageURL);
    auto& queue = platform::dispatch::MainQueue::shared();
    std::size_t sinceFresh = 0;
    for (auto _ : state) {
        platform::webkit::WKDecisionHandler handler(url, [](platform::webkit::WKNavigationActionPolicy policy) {
            benchmark::DoNotOptimize(policy);
        });
        pravix::DeeplinkHandler::shared().handleNavigation(home.screen, url, std::move(handler), trust.senderOf(mainFrame));
        queue.drain();
        if (++sinceFresh == 100000) {
            state.PauseTiming();
            home.showPage(page);
            sinceFresh = 0;
            state.ResumeTiming();
        }
    }
    platform::foundation::Bundle::configureMain(std::nullopt, {});
}

BENCHMARK_CAPTURE(appMatch, last_row, lastRowURL())->Name("match_last_row/app");
BENCHMARK_CAPTURE(bareMatchLoop, last_row, lastRowURL())->Name("match_last_row/bare");
BENCHMARK(appDispatch)->Name("dispatch_regenerate/app");
BENCHMARK_CAPTURE(bareMatchLoop, regenerate, regenerateURL())->Name("dispatch_regenerate/bare_match");

}  // namespace
