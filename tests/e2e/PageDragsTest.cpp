// Drags dropped on a page in the real window, as a person makes them: the page's image or selected
// text dragged somewhere in the window, and text dragged in from another program. Each drag must end
// when the button is let go: nothing of it may stay on screen, and the program it came from hears
// that it ended.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/ChildProcess.h"
#include "tests/e2e/WindowTest.h"

namespace pravix::e2e {
namespace {

using nlohmann::json;

struct Point {
    int x = 0;
    int y = 0;
};

Point middleOf(const json& rect) {
    return {static_cast<int>(rect.value("x", 0.0) + rect.value("width", 0.0) / 2),
            static_cast<int>(rect.value("y", 0.0) + rect.value("height", 0.0) / 2)};
}

// Whether two pictures show the same around the pointer, where a drag's picture hangs.
bool sameNear(const WindowPicture& a, const WindowPicture& b, Point pointer) {
    return a.differingPoints(b, pointer.x - 10, pointer.y - 10, 120, 60) == 0;
}

bool sameIn(const WindowPicture& a, const WindowPicture& b, const json& rect) {
    return a.differingPoints(b, static_cast<int>(rect.value("x", 0.0)), static_cast<int>(rect.value("y", 0.0)),
                             static_cast<int>(rect.value("width", 0.0)), static_cast<int>(rect.value("height", 0.0))) == 0;
}

enum class Grab { Image, SelectedWord };
enum class Onto { TextField, PageText };

struct DragCase {
    std::string name;
    Grab grab;
    Onto onto;
};

// A person dragging onto the page and letting go.
class DropTest : public WindowTest {
protected:
    // Keeps the pointer moving a little over `to` (a drag hears of the pointer only when it moves)
    // until the field shows where the drop would go (its caret): the page has taken the drag.
    void hoverUntilTaken(Point to, const WindowPicture& before, const json& field) {
        int nudge = 0;
        const WindowPicture taken = user.waitForPicture([&](const WindowPicture& shown) {
            user.move(to.x + 1 + (++nudge % 2), to.y + 1);
            return !sameIn(shown, before, field);
        });
        EXPECT_FALSE(sameIn(taken, before, field)) << "the text field never took the drag";
    }

    // The next click, at `next`; then the screen must show the window alone again, nothing over
    // it. Returns the window's picture.
    WindowPicture clickAndExpectNothingOver(Point next, const std::string& step) {
        user.click(next.x, next.y);
        WindowPicture window;
        const WindowPicture screen = user.waitForScreen([&](const WindowPicture& shown) {
            window = user.picture();
            return shown.sameAs(window);
        });
        keep(screen, step);
        EXPECT_TRUE(screen.sameAs(window)) << "the drag stayed on screen after the button was let go";
        return window;
    }
};

class PageDrags : public DropTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(PageDrags, EndWhenTheButtonIsLetGo) {
    const DragCase& drag = GetParam();
    const Rgb sampleBlue{0x4a, 0x90, 0xe2};
    session.seedFirstRunAnswers("com.dovrel.tessaly");
    session.setPlan({{"anime-pixmo-prompt", json::array({{{"set", {{"imageUrl", session.sampleImage(1)}}}},
                                                         {{"locate", {"preview", "prompt", "imageUrl", "create"}}}})}});
    ASSERT_NO_FATAL_FAILURE(open("com.dovrel.tessaly"));
    const json where = expectLocated("preview").detail;
    const Point image = middleOf(where["preview"]);
    const WindowPicture before = user.waitForPicture([&](const WindowPicture& shown) {
        return near(shown.at(image.x, image.y), sampleBlue);
    });
    ASSERT_TRUE(near(before.at(image.x, image.y), sampleBlue)) << "the sample image never showed";

    Point from = image;
    if (drag.grab == Grab::SelectedWord) {
        // The first word of the link ("http"), selected with a double click.
        from = {static_cast<int>(where["imageUrl"].value("x", 0.0)) + 20, middleOf(where["imageUrl"]).y};
        user.doubleClick(from.x, from.y);
        // A person's next press comes after the double-click time, or it would be a triple click.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }
    const Point to = drag.onto == Onto::TextField
                         ? middleOf(where["prompt"])
                         : Point{middleOf(where["create"]).x, static_cast<int>(where["create"].value("y", 0.0)) - 60};

    // While the button is held the drag shows beside the pointer.
    user.pull(from.x, from.y, to.x, to.y);
    int nudge = 0;
    const WindowPicture held = user.waitForScreen([&](const WindowPicture& shown) {
        user.move(to.x + 1 + (++nudge % 2), to.y + 1);
        return !sameNear(shown, before, to);
    });
    keep(held, drag.name + "-held");
    EXPECT_FALSE(sameNear(held, before, to)) << "no drag was seen while the button was held";
    if (drag.onto == Onto::TextField) {
        hoverUntilTaken(to, before, where["prompt"]);
    }
    user.release();

    // The next click lands on the page's own text above the link.
    const WindowPicture after = clickAndExpectNothingOver(
        {static_cast<int>(where["imageUrl"].value("x", 0.0)), static_cast<int>(where["imageUrl"].value("y", 0.0)) - 60},
        drag.name + "-after");
    if (drag.onto == Onto::TextField) {
        EXPECT_FALSE(sameIn(after, before, where["prompt"])) << "the drop did not reach the text field";
    }
}

using DragFromElsewhere = DropTest;

TEST_F(DragFromElsewhere, TextFromAnotherProgramDroppedOnAFieldEndsTheDragThere) {
    session.seedFirstRunAnswers("com.dovrel.tessaly");
    session.setPlan({{"anime-pixmo-prompt", json::array({{{"locate", {"prompt"}}}})}});
    ASSERT_NO_FATAL_FAILURE(open("com.dovrel.tessaly"));
    const json prompt = expectLocated("prompt").detail["prompt"];

    // The other program's window beside the app's (which stands at the screen's corner, so window
    // points are screen points).
    std::string error;
    auto other = ChildProcess::start({PRAVIX_E2E_DRAG_SOURCE}, {}, session.dataDirectory() / "drag-source.err", error);
    ASSERT_TRUE(other) << error;
    ASSERT_TRUE(other->waitForLine([](const std::string& line) { return line == "ready"; }, patience));
    DesktopUser elsewhere;
    ASSERT_TRUE(elsewhere.findWindow("Drag source"));
    elsewhere.place(500, 100);
    const Point from{500 + 120, 100 + 80};
    const Point to = middleOf(prompt);
    const WindowPicture before = user.picture();

    user.pull(from.x, from.y, to.x, to.y);
    hoverUntilTaken(to, before, prompt);
    user.release();

    EXPECT_TRUE(other->waitForLine([](const std::string& line) { return line.rfind("drag ", 0) == 0; }, patience))
        << "the other program never heard that its drag ended";
    const auto& said = other->lines();
    EXPECT_NE(std::find(said.begin(), said.end(), "drag ended"), said.end())
        << "the drop, which the field took, was not reported as a copy";
    const WindowPicture after = clickAndExpectNothingOver(
        {static_cast<int>(prompt.value("x", 0.0)), static_cast<int>(prompt.value("y", 0.0)) - 40}, "after");
    EXPECT_FALSE(sameIn(after, before, prompt)) << "the drop did not reach the text field";
}

INSTANTIATE_TEST_SUITE_P(Kinds, PageDrags,
                         ::testing::Values(DragCase{"imageOntoATextField", Grab::Image, Onto::TextField},
                                           DragCase{"imageOntoPageText", Grab::Image, Onto::PageText},
                                           DragCase{"selectedWordOntoATextField", Grab::SelectedWord, Onto::TextField}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return info.param.name; });

}  // namespace
}  // namespace pravix::e2e
