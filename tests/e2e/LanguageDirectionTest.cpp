// A change of language in the real window, as a person makes it (the photo enhancer: the Saved
// tab's page -> Settings -> Language -> a row -> Continue): the app comes back with its tabs, and
// the screens made afterwards are laid out right to left for Arabic and left to right again for
// English.
#include <thread>

#include "tests/e2e/WindowTest.h"

namespace pravix::e2e {
namespace {

using nlohmann::json;

const std::string variant = "com.dovrel.nivomar";

// The window is 390 points wide; a screen mirrored right to left puts at x what it had at 390 - x.
constexpr int windowWidth = 390;
int mirrored(int x) { return windowWidth - x; }

// The language screen, a sheet over the settings (10 points down): rows of 56 points below its
// title, the radio circle 36 points from the leading edge, the confirm button at the foot (centred,
// so mirrored in place).
constexpr int sheetTop = 10;
constexpr int listTop = sheetTop + 116;
constexpr int rowHeight = 56;
constexpr int languageRows = 8;  // the stand-in's list: en es fr de ar iw zh-CN pt-BR
constexpr int arabicRow = 4;
constexpr int englishRow = 0;
constexpr int circleX = 36;
constexpr int circleRadius = 12;
constexpr int continueX = 195;
constexpr int continueY = sheetTop + 784;
int rowY(int row) { return listTop + row * rowHeight + rowHeight / 2; }

// The settings sheet: its list 90 points down, rows of 62 points, the first row's dark icon
// backing 40 points from the leading edge; the Language row is the second.
constexpr int settingsIconX = 40;
constexpr int settingsIconY = 90 + 15 + 16;
constexpr int languageRowY = 90 + 62 + 31;

bool isDark(const Rgb& p) { return p.r < 40 && p.g < 40 && p.b < 40; }

// The picker's rows show their rings with the circles at `x`.
bool pickerShown(const WindowPicture& picture, int x) {
    const int outward = x < windowWidth / 2 ? -1 : 1;
    for (int row = 0; row < languageRows; ++row) {
        const Rgb edge = picture.at(x + outward * (circleRadius - 1), rowY(row));
        const Rgb outside = picture.at(x + outward * (circleRadius + 4), rowY(row));
        if (outside.r < 200 || near(edge, outside, 40)) return false;
    }
    return true;
}

// The settings list shows its first icon backing at `x`.
bool settingsShown(const WindowPicture& picture, int x) {
    return isDark(picture.at(x - 12, settingsIconY)) && isDark(picture.at(x + 12, settingsIconY));
}

// The tab bar: where the selected tab's blue title is, in the window's foot.
struct TabBar {
    int blue = 0;        // pixels of the selected tab's tint
    double middleX = 0;  // their mean position
    double middleY = 0;
};

TabBar tabBar(const WindowPicture& picture) {
    TabBar bar;
    double sumX = 0;
    double sumY = 0;
    for (int y = picture.height() - 90; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const Rgb p = picture.at(x, y);
            if (p.b > 180 && p.r < 90 && p.g < 170) {
                ++bar.blue;
                sumX += x;
                sumY += y;
            }
        }
    }
    if (bar.blue > 0) {
        bar.middleX = sumX / bar.blue;
        bar.middleY = sumY / bar.blue;
    }
    return bar;
}

// The first tab (selected, in blue) at the leading edge: the left half, or the right one.
bool tabsShown(const WindowPicture& picture, bool rightToLeft) {
    const TabBar bar = tabBar(picture);
    return bar.blue > 8 && (rightToLeft ? bar.middleX > windowWidth / 2 : bar.middleX < windowWidth / 2);
}

class LanguageDirection : public WindowTest {
protected:
    // From the tabs, as they lie: the Saved tab, its Settings button, then the Language row.
    void openPicker(bool rightToLeft, std::size_t from, const std::string& step) {
        const WindowPicture tabs = user.waitForPicture([&](const WindowPicture& p) { return tabsShown(p, rightToLeft); });
        keep(tabs, step + "-tabs");
        ASSERT_TRUE(tabsShown(tabs, rightToLeft)) << "the tab bar is missing or laid out the wrong way\n"
                                                  << session.transcript();
        const int savedX = rightToLeft ? windowWidth / 4 : windowWidth * 3 / 4;
        user.click(savedX, static_cast<int>(tabBar(tabs).middleY));
        const json settings = expectLocated("settings", from).detail["settings"];
        clickLocated(settings);

        const int iconX = rightToLeft ? mirrored(settingsIconX) : settingsIconX;
        const WindowPicture list = user.waitForPicture([&](const WindowPicture& p) { return settingsShown(p, iconX); });
        keep(list, step + "-settings");
        ASSERT_TRUE(settingsShown(list, iconX)) << "the settings list is not laid out "
                                                << (rightToLeft ? "right to left" : "left to right");
        EXPECT_FALSE(settingsShown(list, rightToLeft ? settingsIconX : mirrored(settingsIconX)));
        user.click(195, languageRowY);

        const int ringX = rightToLeft ? mirrored(circleX) : circleX;
        const WindowPicture picker = user.waitForPicture([&](const WindowPicture& p) { return pickerShown(p, ringX); });
        keep(picker, step + "-picker");
        ASSERT_TRUE(pickerShown(picker, ringX)) << "the language screen is not laid out "
                                                << (rightToLeft ? "right to left" : "left to right");
    }

    // Marks a row and confirms; the app's screens are made anew.
    std::size_t choose(int row) {
        user.click(195, rowY(row));
        std::this_thread::sleep_for(300ms);
        const std::size_t before = session.outputLines().size();
        user.click(continueX, continueY);
        const auto line = session.waitForLine("debug: lang2", before);
        EXPECT_TRUE(line) << session.transcript();
        return line ? *line : before;
    }
};

TEST_F(LanguageDirection, ArabicMirrorsTheScreensMadeAfterwardsAndEnglishTurnsThemBack) {
    session.seedFirstRunAnswers(variant);
    session.setPlan({{"image-enhance-history", json::array({{{"locate", json::array({"settings"})}}})}});
    open(variant);

    openPicker(false, 0, "1-english");
    const std::size_t arabic = choose(arabicRow);
    openPicker(true, arabic, "2-arabic");
    const std::size_t english = choose(englishRow);
    openPicker(false, english, "3-english-again");
}

}  // namespace
}  // namespace pravix::e2e
