#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/Patience.h"

namespace pravix::e2e {

using namespace std::chrono_literals;

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// What the app's window showed at one moment, pixel by pixel (window coordinates, 1 pixel = 1 point).
class WindowPicture {
public:
    WindowPicture() = default;
    WindowPicture(int width, int height, std::vector<std::uint32_t> pixels);

    bool empty() const { return pixels_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // A point outside the picture reads as black.
    Rgb at(int x, int y) const;
    // Writes a PNG; false when it cannot.
    bool save(const std::filesystem::path& file) const;
    bool sameAs(const WindowPicture& other) const {
        return width_ == other.width_ && height_ == other.height_ && pixels_ == other.pixels_;
    }
    // Every point of one colour (nothing drawn yet, or a blank page).
    bool uniform() const;
    // How many points of the box differ between the two pictures (a point outside one reads as black).
    int differingPoints(const WindowPicture& other, int x, int y, int width, int height) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;  // 0x00RRGGBB, row after row
};

bool near(const Rgb& pixel, const Rgb& want, int tolerance = 24);

// A person at the app's window, in the test's X server: the pointer and the keyboard through
// xdotool (real input events, as the X server delivers a user's), the window's size, and what the
// window shows read back from the server.
class DesktopUser {
public:
    DesktopUser();
    ~DesktopUser();
    DesktopUser(const DesktopUser&) = delete;
    DesktopUser& operator=(const DesktopUser&) = delete;

    // Waits for the visible window whose title contains `titlePart`; false when none comes.
    bool findWindow(const std::string& titlePart, std::chrono::milliseconds timeout = patience);

    void click(int x, int y);
    void doubleClick(int x, int y);
    // Moves the pointer, the buttons as they are.
    void move(int x, int y);
    // Turns the wheel `steps` notches down (negative: up) with the pointer at (x, y).
    void wheel(int x, int y, int steps);
    // Presses at `from`, moves in small steps to `to` and releases there.
    void drag(int fromX, int fromY, int toX, int toY);
    // The same without letting go: release() ends the drag, so the test can look at the window while
    // the button is held.
    void pull(int fromX, int fromY, int toX, int toY);
    void release();
    // A key by its X name ("Escape"), with the pointer over the window so that it has the focus.
    void key(const std::string& name);
    // Gives the window the keyboard focus, as a person's click on a window does under a window
    // manager (the tests' X server has none), and waits until the X server has moved it.
    void focus();
    // Types `text` on the keyboard, into whatever has the focus.
    void type(const std::string& text);
    void resize(int width, int height);
    // Moves the window to that place on the screen.
    void place(int x, int y);

    WindowPicture picture() const;
    // What the screen shows where the window is: the window with whatever lies over it (a drag's
    // picture, say), window coordinates as in picture().
    WindowPicture screen() const;
    // One point of the window, read alone: fast enough to follow an animation frame by frame.
    // Nothing when the window does not show.
    std::optional<Rgb> pixel(int x, int y) const;
    // Takes pictures until `wanted` holds for one (returned) or `timeout` passes (the last one).
    WindowPicture waitForPicture(const std::function<bool(const WindowPicture&)>& wanted,
                                 std::chrono::milliseconds timeout = patience) const;
    // The same with what the screen shows where the window is (screen()).
    WindowPicture waitForScreen(const std::function<bool(const WindowPicture&)>& wanted,
                                std::chrono::milliseconds timeout = patience) const;

    // Where the tests' pictures go: "e2e-pictures" in the build folder.
    static std::filesystem::path picturesFolder();

private:
    std::vector<std::string> xdotool(const std::vector<std::string>& arguments) const;
    WindowPicture waitFor(WindowPicture (DesktopUser::*take)() const,
                          const std::function<bool(const WindowPicture&)>& wanted, std::chrono::milliseconds timeout) const;

    void* display_ = nullptr;  // the X display (Display*), kept out of this header
    unsigned long window_ = 0;
    std::string windowId_;
};

}  // namespace pravix::e2e
