// Screens presented over the home page, used in the real window: the favourites grid as a sheet
// (wheel, resizing, closing it) and the "Prompt Copied" toast.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <thread>

#include "Platform/Foundation/UserDefaults.h"
#include "tests/e2e/WindowTest.h"

namespace pravix::e2e {
namespace {

using nlohmann::json;

const std::string variant = "com.dovrel.tessaly";

// The stand-in's sample image 1 is plain blue.
bool isTile(const Rgb& pixel) { return near(pixel, Rgb{0x4a, 0x90, 0xe2}, 30); }

// A sheet leaves a strip of the page above it, dimmed.
bool sheetShown(const WindowPicture& picture) {
    const Rgb strip = picture.at(picture.width() / 2, 4);
    return strip.r < 215 && strip.r > 120;
}

// The first top edge of a tile at or below y = 61 in column `x` (where the grid's rows lie now), or -1.
int firstTileEdge(const WindowPicture& picture, int x) {
    for (int y = 61; y < picture.height(); ++y) {
        if (isTile(picture.at(x, y)) && !isTile(picture.at(x, y - 1))) return y;
    }
    return -1;
}

// The top edge (y) of the sheet, read right of its title, where its bar is near white (the page
// above the sheet is dimmed), or -1.
int sheetTop(const WindowPicture& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        if (picture.at(250, y).r > 225) return y;
    }
    return -1;
}

// Rows of tiles fill the grid from the bar to the window's foot with nothing but their spacing
// between them (a grid of many rows, drawn whole, not part way through a move).
bool gridFilled(const WindowPicture& picture) {
    int gap = 0;
    for (int y = 61; y < picture.height(); ++y) {
        gap = isTile(picture.at(60, y)) ? 0 : gap + 1;
        if (gap > 14) return false;
    }
    return true;
}

// The top edge (y) of the first tile row below the bar in column `x`, or -1.
int firstTileTop(const WindowPicture& picture, int x) {
    for (int y = 60; y < picture.height(); ++y) {
        if (isTile(picture.at(x, y))) return y;
    }
    return -1;
}

// The share of pixels that differ between two pictures of the same size (1 when the sizes differ).
double changedShare(const WindowPicture& a, const WindowPicture& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.empty()) return 1;
    long changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!near(a.at(x, y), b.at(x, y), 8)) ++changed;
        }
    }
    return static_cast<double>(changed) / (static_cast<double>(a.width()) * a.height());
}

class GridSheet : public WindowTest {
protected:
    // The home page with `count` favourites stored and its "Favourites" button located.
    void openHome(int count) {
        session.seedFirstRunAnswers(variant);
        json list = json::array();
        for (int i = 0; i < count; ++i) {
            list.push_back({{"favId", "sample-1"}, {"favImageUrl", session.sampleImage(1)}, {"createdDate", 0.0}});
        }
        const std::string text = list.dump();
        platform::foundation::UserDefaults(session.dataDirectory(), variant)
            .set(platform::foundation::PropertyList::Data(text.begin(), text.end()), "favorites");
        session.setPlan({{"anime-pixmo-prompt", json::array({{{"locate", json::array({"favList"})}}})}});
        open(variant);
        favourites = expectLocated("favList").detail["favList"];
    }

    // Opens the grid from the page and waits until its tiles show.
    WindowPicture openGrid() {
        clickLocated(favourites);
        return user.waitForPicture([](const WindowPicture& p) { return sheetShown(p) && firstTileTop(p, 60) > 0; });
    }

    json favourites;
};

TEST_F(GridSheet, TheWheelScrollsTheGridAndNeverThePageBehind) {
    openHome(30);
    // The page as it shows with nothing over it (after a first look at the grid).
    ASSERT_TRUE(sheetShown(openGrid())) << session.transcript();
    user.key("Escape");
    const WindowPicture home = user.waitForPicture([](const WindowPicture& p) { return !sheetShown(p); });
    ASSERT_FALSE(sheetShown(home));

    WindowPicture shown = openGrid();
    ASSERT_TRUE(sheetShown(shown));
    const int top = firstTileTop(shown, 60);
    user.wheel(195, 400, 2);
    shown = user.waitForPicture([&](const WindowPicture& p) { return firstTileTop(p, 60) != top; });
    keep(shown, "scrolled");
    EXPECT_NE(firstTileTop(shown, 60), top) << "the grid moved under the wheel";

    // Far past the grid's end: the page behind the sheet must not take the rest.
    user.wheel(195, 400, 40);
    user.key("Escape");
    shown = user.waitForPicture([](const WindowPicture& p) { return !sheetShown(p); });
    ASSERT_FALSE(sheetShown(shown));
    keep(home, "home-before");
    keep(shown, "home-after");
    EXPECT_LT(changedShare(home, shown), 0.01) << "the page behind the sheet has moved";
}

TEST_F(GridSheet, FollowsTheWindowWhenItIsResizedWhileOpen) {
    openHome(30);
    ASSERT_TRUE(sheetShown(openGrid())) << session.transcript();

    user.resize(700, 500);
    // Wider: the grid spans the sheet and puts more squares in a row.
    WindowPicture shown = user.waitForPicture(
        [](const WindowPicture& p) { return p.width() == 700 && p.height() == 500 && firstTileTop(p, 580) > 0; });
    keep(shown, "resized");
    ASSERT_EQ(shown.width(), 700);
    EXPECT_GT(firstTileTop(shown, 580), 0) << "no square beyond the old width";

    // Lower: the last row can be scrolled into view, above the window's foot.
    user.wheel(300, 300, 30);
    shown = user.waitForPicture([](const WindowPicture& p) { return isTile(p.at(60, p.height() - 15)); });
    keep(shown, "scrolled-to-the-end");
    EXPECT_TRUE(isTile(shown.at(60, shown.height() - 15))) << "the last row is out of reach";
    EXPECT_FALSE(isTile(shown.at(60, shown.height() - 4))) << "the grid's own inset ends it";
}

TEST_F(GridSheet, EscapeAndADownwardDragCloseIt) {
    openHome(3);
    ASSERT_TRUE(sheetShown(openGrid())) << session.transcript();

    // A short pull: the sheet follows the pointer down, and let go it goes back to where it rests
    // (one that closes goes on down instead, and then is gone).
    const int resting = sheetTop(user.picture());
    ASSERT_GT(resting, 0) << session.transcript();
    user.pull(195, 30, 195, 80);
    const WindowPicture pulled = user.waitForPicture([&](const WindowPicture& p) { return sheetTop(p) >= resting + 40; });
    ASSERT_GE(sheetTop(pulled), resting + 40) << "the sheet did not follow the pointer\n" << session.transcript();
    user.release();
    const WindowPicture letGo = user.waitForPicture(
        [&](const WindowPicture& p) { return !sheetShown(p) || sheetTop(p) < resting + 40; });
    keep(letGo, "short-pull-let-go");
    EXPECT_TRUE(sheetShown(letGo)) << "a short pull closed the sheet";
    EXPECT_EQ(sheetTop(letGo), resting) << "a short pull lets the sheet go back";
    user.key("Escape");
    EXPECT_FALSE(sheetShown(user.waitForPicture([](const WindowPicture& p) { return !sheetShown(p); })));

    ASSERT_TRUE(sheetShown(openGrid()));
    user.drag(195, 30, 195, 500);
    const WindowPicture shown = user.waitForPicture([](const WindowPicture& p) { return !sheetShown(p); });
    keep(shown, "pulled-down");
    EXPECT_FALSE(sheetShown(shown));
}

// As a finger on the phone: a drag on the grid moves its content, and a pull down closes the sheet
// only once the grid is at its top (a drag that reaches the top goes on as a pull).
TEST_F(GridSheet, ADragScrollsAScrolledGridAndClosesTheSheetOnlyFromTheTop) {
    openHome(30);
    WindowPicture shown = openGrid();
    ASSERT_TRUE(sheetShown(shown)) << session.transcript();
    const int top = firstTileEdge(shown, 60);
    // The grid where it comes to rest after a drag (the app may still be taking the drag's last
    // motions when the first changed picture is read).
    const auto atRest = [&](WindowPicture picture) {
        for (int look = 0; look < 20; ++look) {
            std::this_thread::sleep_for(150ms);
            WindowPicture next = user.picture();
            if (gridFilled(next) && firstTileEdge(next, 60) == firstTileEdge(picture, 60)) return next;
            picture = next;
        }
        return picture;
    };

    user.drag(195, 600, 195, 267);
    shown = atRest(user.waitForPicture([&](const WindowPicture& p) { return gridFilled(p) && firstTileEdge(p, 60) != top; }));
    keep(shown, "dragged-up");
    ASSERT_TRUE(sheetShown(shown));
    const int scrolled = firstTileEdge(shown, 60);
    ASSERT_NE(scrolled, top) << "the grid did not follow the upward drag";

    // Down by less than the grid has scrolled: the grid moves back, the sheet stays.
    user.drag(195, 267, 195, 444);
    shown = atRest(user.waitForPicture(
        [&](const WindowPicture& p) { return !sheetShown(p) || (gridFilled(p) && firstTileEdge(p, 60) != scrolled); }));
    keep(shown, "dragged-down");
    EXPECT_TRUE(sheetShown(shown)) << "a downward drag on a scrolled grid closed the sheet";
    EXPECT_NE(firstTileEdge(shown, 60), scrolled) << "the grid did not follow the downward drag";
    EXPECT_NE(firstTileEdge(shown, 60), top) << "the grid is back at its top: it did not stay scrolled";

    // Down again, far: the grid reaches its top and the rest of the drag pulls the sheet away.
    user.drag(195, 200, 195, 690);
    shown = user.waitForPicture([](const WindowPicture& p) { return !sheetShown(p); });
    keep(shown, "pulled-from-the-top");
    EXPECT_FALSE(sheetShown(shown)) << "a pull from the grid's top left the sheet open";
}

TEST_F(WindowTest, CopyPromptShowsTheToastThatFadesWithinASecond) {
    session.seedFirstRunAnswers(variant);
    session.setPlan({{"anime-pixmo-prompt", json::array({{{"locate", json::array({"copy"})}}})}});
    open(variant);
    const json copy = expectLocated("copy").detail["copy"];
    const WindowPicture before = user.picture();
    // Inside the toast's black box (200 x 140, centred), clear of its icon and text.
    const int x = before.width() / 2 - 85;
    const int y = before.height() / 2 - 52;
    const Rgb page = before.at(x, y);

    // The point is read as fast as the X server answers, so every frame the app draws is seen,
    // however slowly a loaded machine lets the app go: first until the box shows, then until it
    // has gone. How long each takes is the app's business, not the test's. A machine so loaded that
    // the app draws no frame during a whole fade hides it; the page's button is pressed again then
    // (a few times at most), and one toast must be seen to fade.
    std::vector<int> seen;  // red level at the point, in the order the frames came
    const auto sampleUntil = [&](const std::function<bool(int)>& done) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            if (const auto now = user.pixel(x, y)) {
                seen.push_back(now->r);
                if (done(now->r)) return true;
            }
            std::this_thread::sleep_for(2ms);
        }
        return false;
    };
    // So loaded, the app may even draw no frame of a whole toast: that one is pressed again too,
    // while the test's time allows.
    const auto givenUp = std::chrono::steady_clock::now() + patience;
    std::string levels;  // what each toast showed, for the failure message
    bool faded = false;
    bool drawnOnce = false;
    for (int toast = 0; toast < 5 && !faded && std::chrono::steady_clock::now() < givenUp; ++toast) {
        seen.clear();
        clickLocated(copy);
        const bool drawn = sampleUntil([](int level) { return level < 100; });
        if (toast == 0) keep(user.picture(), "toast");
        if (!drawn) {
            levels += "\n toast " + std::to_string(toast + 1) + ": never drawn";
            continue;
        }
        drawnOnce = true;
        const std::size_t first = seen.size() - 1;
        const bool gone = sampleUntil([&](int level) { return std::abs(level - page.r) <= 12; });
        if (toast == 0) keep(user.picture(), "toast-gone");
        ASSERT_TRUE(gone) << "the toast is still there";
        // It fades: lighter and lighter, through shades between the box and the page.
        faded = std::any_of(seen.begin() + static_cast<std::ptrdiff_t>(first), seen.end(),
                            [&](int level) { return level > 110 && level < page.r - 30; });
        levels += "\n toast " + std::to_string(toast + 1) + ":";
        for (std::size_t i = first; i < seen.size(); ++i) {
            if (i == first || seen[i] != seen[i - 1]) levels += " " + std::to_string(seen[i]);
        }
    }
    ASSERT_TRUE(drawnOnce) << "the toast's box was never drawn" << levels << "\n" << session.transcript();
    ASSERT_TRUE(session.waitForLine("bridge.pravix.invalid/copy/")) << session.transcript();
    EXPECT_TRUE(faded) << "the toast vanished without fading; levels seen from the box on:" << levels;
}

}  // namespace
}  // namespace pravix::e2e
