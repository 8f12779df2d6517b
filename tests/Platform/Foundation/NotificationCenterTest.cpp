/*
 * Checks that NotificationCenter calls observers in the order they were added, where a name of
 * nullopt matches every post. It also checks that the optional userInfo dictionary is passed
 * through and that removing a stale or never-issued token does nothing. The second test pins down
 * changes an observer makes while a post runs: a removal takes effect at once, while an observer
 * added during a post is first called on the next post.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::foundation::Notification;
using platform::foundation::NotificationCenter;
using platform::foundation::ObserverToken;
using platform::foundation::PropertyList;

TEST(NotificationCenterTest, PostCallsMatchingObserversInOrderWithUserInfo) {
    NotificationCenter center;
    std::vector<std::string> calls;
    center.addObserver("Changed", [&](const Notification& n) {
        calls.push_back("first:" + n.name + ":" + n.userInfo->at("count").asString().value_or("?"));
    });
    center.addObserver(std::nullopt, [&](const Notification& n) { calls.push_back("any:" + n.name); });
    ObserverToken other = center.addObserver("Other", [&](const Notification&) { calls.push_back("other"); });
    center.addObserver("Changed", [&](const Notification& n) { calls.push_back(n.userInfo ? "info" : "no-info"); });

    center.post("Changed", PropertyList::Dictionary{{"count", PropertyList("3")}});
    EXPECT_EQ(calls, (std::vector<std::string>{"first:Changed:3", "any:Changed", "info"}));

    calls.clear();
    center.removeObserver(other);
    center.removeObserver(other);           // twice: nothing
    center.removeObserver(ObserverToken{});  // never issued: nothing
    center.post("Other");
    EXPECT_EQ(calls, (std::vector<std::string>{"any:Other"}));
    // Four observers were added and one removed; the repeated and unknown removals leave the count
    // at 3.
    EXPECT_EQ(center.observerCount(), 3u);
}

TEST(NotificationCenterTest, RemovalAndAdditionDuringAPostTakeEffectSafely) {
    NotificationCenter center;
    std::vector<std::string> calls;
    ObserverToken second;
    ObserverToken self;
    self = center.addObserver("N", [&](const Notification&) {
        calls.push_back("self-removing");
        center.removeObserver(self);  // destroys nothing it still needs while running
    });
    center.addObserver("N", [&](const Notification&) {
        calls.push_back("remover");
        center.removeObserver(second);
        center.addObserver("N", [&](const Notification&) { calls.push_back("added-late"); });
    });
    second = center.addObserver("N", [&](const Notification&) { calls.push_back("second"); });

    // The remover takes "second" out before it is reached, and the observer it adds is not called
    // in this same post.
    center.post("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"self-removing", "remover"}));

    calls.clear();
    center.post("N");
    // "self-removing" is gone; one "added-late" runs because the copy added during this post waits
    // for the next one.
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "added-late"}));
}

TEST(NotificationCenterTest, DefaultCenterIsOneInstance) {
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

}  // namespace
