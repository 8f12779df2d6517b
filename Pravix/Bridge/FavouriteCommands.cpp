/*
 * Carries out the favourite and image commands that the dispatcher hands over. Each row reads its
 * payload from the command URL's tail, either decoded whole or raw, and then acts through the
 * shared favourites manager, the screen's image download or a system sheet. The share row splits
 * by app variant: halbrin shares a recipe's text, and every other variant downloads the linked
 * image. Rows that present screens do so from the command's screen only when its type fits.
 */
#include "Pravix/Bridge/FavouriteCommands.h"

#include <memory>
#include <string>

#include "Platform/AudioToolbox/SystemSounds.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/JsonDecoder.h"
#include "Platform/Localization/LanguageSwitcher.h"
#include "Platform/UIKit/UIActivityViewController.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/WebKit/WKWebView.h"
#include "Pravix/Bridge/PayloadForms.h"
#include "Pravix/Bridge/PayloadReaders.h"
#include "Pravix/Features/DownloadResponse.h"
#include "Pravix/Features/FavouritesManager.h"
#include "Pravix/Features/FavouritesViewController.h"
#include "Pravix/Shell/AppFacts.h"
#include "Pravix/Shell/TextHelpers.h"
#include "Pravix/Shell/Variants.h"
#include "Pravix/WebScreens/ArticleViewController.h"
#include "Pravix/WebScreens/HomeWVC.h"

// The favourite and image rows. Rows without a usable payload end quietly or with their failure
// line; the dispatcher cancels the navigation either way.
namespace pravix::favouriteCommands {

namespace foundation = platform::foundation;
namespace uikit = platform::uikit;
using foundation::Console;

namespace {

// The same system sound ID the dispatcher's own rows play.
void playFeedbackSound() {
    platform::audiotoolbox::audioServicesPlaySystemSound(1520);
}

// The link of a "fav/" payload: the URL decoded whole, "+" kept as "%2B", the part after the last
// "fav/". Nothing when it does not decode or carries no link.
std::optional<std::string> favouriteLink(const PageCommand& command) {
    // Both the add and the remove rows read their link through here. Because the tail follows the
    // last "fav/", a URL ending in "remove-fav/" plus a payload leaves the same tail as one ending
    // in "fav/".
    auto response = foundation::JsonDecoder().decode<DownloadResponse>(payload::decodedTail(command.url, "fav/"));
    if (!response) {
        return std::nullopt;
    }
    return response->link;
}

}  // namespace

void addFavourite(const PageCommand& command) {
    if (auto link = favouriteLink(command)) {
        // The sound plays only when a link was read, so a bad payload gives no feedback.
        FavouritesManager::shared().addFavourite(*link);
        playFeedbackSound();
    }
}

void removeFavourite(const PageCommand& command) {
    if (auto link = favouriteLink(command)) {
        FavouritesManager::shared().removeFavourite(*link);
        playFeedbackSound();
    }
}

void downloadAll(const PageCommand& command) {
    // The tail is taken raw, not decoded whole as in favouriteLink; a failed read prints a line
    // and downloads nothing.
    auto urls = payloadImageUrls(payload::rawTail(command.url, "download-all/"));
    if (!urls) {
        Console::print("Failed to decode and extract URL.");
        return;
    }
    if (command.screen) {
        command.screen->downloadImages(*urls, false);
    }
}

void download(const PageCommand& command) {
    auto link = payloadStringValue(payload::rawTail(command.url, "download/"), "link");
    if (!link) {
        Console::print("Failed to decode and extract URL.");
        return;
    }
    if (command.screen) {
        command.screen->downloadImage(*link, false);
    }
}

void share(const PageCommand& command) {
    const std::string tail = payload::rawTail(command.url, "share/");
    // Every variant except halbrin treats the share payload as an image link and downloads it with
    // the second argument set to true.
    if (mainBaseBundleIdentifier() != variants::halbrin) {
        auto link = payloadStringValue(tail, "link");
        if (!link) {
            Console::print("Failed to decode and extract URL.");
            return;
        }
        Console::print("Decoded URL: " + *link);
        if (command.screen) {
            command.screen->downloadImage(*link, true);
        }
        return;
    }

    Console::print("encodedJSONString " + tail);
    // The halbrin variant shares the recipe's text itself through the system activity sheet.
    auto recipe = payloadStringValue(tail, "recipe");
    if (!recipe) {
        Console::print("Failed to decode and extract recipe.");
        return;
    }
    Console::print("Decoded URL: " + *recipe);
    if (!command.screen) {
        return;
    }
    auto sheet = std::make_shared<uikit::UIActivityViewController>(
        std::vector<uikit::UIActivityViewController::ActivityItem>{*recipe});
    // Set only when the sheet has a popover controller. It is anchored at a zero-size point
    // centred across the view and 80 points above its bottom, so a 400 by 800 view anchors at
    // (200, 720), with no arrow.
    if (auto* popover = sheet->popoverPresentationController()) {
        auto anchor = command.screen->view();
        const uikit::CGRect bounds = anchor->bounds();
        popover->sourceView = anchor;
        popover->sourceRect = {{bounds.size.width / 2, bounds.size.height - 80}, {0, 0}};
        popover->permitsArrow = false;
    }
    command.screen->presentViewController(sheet, true);
}

void showFavouritesList(const PageCommand& command) {
    playFeedbackSound();
    // The controller is built and the sound played even when the screen is not a home screen, in
    // which case nothing is presented.
    auto favourites = std::make_shared<FavouritesViewController>();
    favourites->setTitle(platform::localization::LanguageSwitcher::shared().localizedString("Favourites"));
    // Wrapping the grid in a navigation controller gives its localized title a bar to appear in;
    // it is presented as a page sheet.
    auto navigation = std::make_shared<uikit::UINavigationController>(favourites);
    navigation->setModalPresentationStyle(uikit::UIModalPresentationStyle::PageSheet);
    if (auto home = std::dynamic_pointer_cast<HomeWVC>(command.screen)) {
        home->presentViewController(navigation, true);
    }
}

void loadFavouriteImage(const PageCommand& command) {
    auto article = std::dynamic_pointer_cast<ArticleViewController>(command.screen);
    // Only an article screen whose web view is still held gets the image; all other screens are
    // skipped.
    auto page = article ? article->webView.lock() : nullptr;
    if (!page) {
        return;
    }
    // Escaped: a picked URL holding an apostrophe must not end the literal and run as script.
    page->evaluateJavaScript("loadFavImage('" + javaScriptEscaped(selectedFavouriteImageUrl) + "','')");
}

}  // namespace pravix::favouriteCommands
