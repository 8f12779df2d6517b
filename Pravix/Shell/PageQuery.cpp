/*
 * Builds the query text that pages from the resources receive, and the URL that joins such a query
 * to a resource page. commonPageQuery reads app facts, the window style and the signed-in user
 * afresh on each call, and adds a bare flag only when its condition holds. resourcePageURL then
 * percent-encodes the query, adds the fragment and resolves the result against the page.
 */
#include "Pravix/Shell/PageQuery.h"

#include <cstdio>
#include <memory>

#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIWindow.h"
#include "Pravix/Screens/ServerLanguageCodes.h"
#include "Pravix/Shell/AppDelegate.h"
#include "Pravix/Shell/AppFacts.h"

namespace pravix {

namespace {

// False when the app's delegate is not an AppDelegate or has no window yet, so an early call never
// marks the page dark.
bool windowIsDark() {
    const auto delegate = std::dynamic_pointer_cast<AppDelegate>(platform::uikit::UIApplication::shared().delegate());
    return delegate && delegate->window &&
           delegate->window->traitCollection().userInterfaceStyle == platform::uikit::UIUserInterfaceStyle::Dark;
}

// Lower-case hexadecimal, "0"s in front up to six characters; a value above 0xFFFFFF keeps all its
// digits. (No code writes a negative colour; one would keep its sign in front of its digits.)
std::string themeColourDigits(std::int64_t value) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the lowest int64 value from overflowing.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    char digits[24];
    std::snprintf(digits, sizeof digits, "%s%llx", negative ? "-" : "", magnitude);
    std::string text = digits;
    // E.g. 0xff00 prints "ff00" and is padded to "00ff00"; 0x1234567 keeps all seven digits.
    if (text.size() < 6) {
        text.insert(0, 6 - text.size(), '0');
    }
    return text;
}

}  // namespace

std::string commonPageQuery() {
    std::string query = "appname=" + mainBaseBundleIdentifier();
    query += "&apptitle=" + appDisplayName();
    query += "&loadcount=" + std::to_string(loadCount());
    query += "&lang=" + serverLanguageCode();
    query += "&simcountry=" + serverCountryCode();
    // A flag with no value, always sent so the page can tell which platform asked.
    query += "&iOS";
    if (hasNotch()) {
        query += "&notch";
    }
    if (platform::uikit::UIApplication::shared().isRegisteredForRemoteNotifications()) {
        query += "&notif";
    }
    if (windowIsDark()) {
        query += "&dark";
    }
    query += "&datanew=true";
    query += "&themeColour=" + themeColourDigits(themeColorValue());
    // Added only while a user is signed in; the id goes in unencoded, like every other value here,
    // since the caller encodes the whole query.
    if (const auto uid = signedInUserId()) {
        query += "&uid=" + *uid;
    }
    return query;
}

std::optional<platform::foundation::URL> resourcePageURL(const std::optional<platform::foundation::URL>& page,
                                                         const std::string& query,
                                                         const std::optional<std::string>& fragment) {
    namespace foundation = platform::foundation;
    // An encoding failure leaves an empty text, so only the fragment, if any, reaches the URL.
    std::string text =
        foundation::addingPercentEncoding(query, foundation::CharacterSet::urlQueryAllowed()).value_or("");
    if (fragment) {
        text += "#" + *fragment;
    }
    // With a page, text that starts with "?" resolves against it and keeps the page's path,
    // changing only its query.
    return page ? foundation::URL::fromString(text, *page) : foundation::URL::fromString(text);
}

}  // namespace pravix
