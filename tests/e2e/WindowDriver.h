#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace pravix::e2e {

// One RGB picture of a window, row by row.
struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel

    struct Pixel {
        int r = 0;
        int g = 0;
        int b = 0;
    };
    Pixel at(int x, int y) const;
    // Writes a PNG; false when it cannot.
    bool save(const std::filesystem::path& file) const;
};

// Drives the app's window in the test's X server as a person would: finds the window of a process,
// clicks into it and presses keys (through xdotool), and takes pictures of it (straight from the X
// server). Coordinates are the window's own, in pixels.
class WindowDriver {
public:
    WindowDriver();
    ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    // False (with `problem()`) when there is no display to drive.
    bool connected() const { return display_ != nullptr; }
    const std::string& problem() const { return problem_; }

    // Waits for the largest shown window of process `pid`; false when none shows in time.
    bool findWindowOf(pid_t pid, double timeoutSeconds = 30);

    // The whole window, or the part of it from (x, y) of that size.
    std::optional<WindowPicture> picture();
    std::optional<WindowPicture> picture(int x, int y, int width, int height);
    bool click(int x, int y);
    bool pressKey(const std::string& keyName);

private:
    bool runXdotool(const std::vector<std::string>& arguments);

    ::_XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    std::string problem_;
};

}  // namespace pravix::e2e
