/*
 * Acts as a user on the app's X window: input goes through short xdotool runs, pixels are read
 * with Xlib and pictures are written as PNG with cairo. findWindow must succeed first, since it
 * sets windowId_ for xdotool and window_ for Xlib, and every other call uses them. A picture holds
 * one 0xRRGGBB word per pixel, row by row. waitFor captures again every 100 ms until a predicate
 * holds or time runs out.
 */
#include "tests/e2e/DesktopUser.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/e2e/ChildProcess.h"

namespace pravix::e2e {

namespace {

// Asking for the picture of a window that is not (or no longer) mapped is an X error; Xlib's
// default handler would end the test program.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The header keeps the display as void*, so each Xlib call casts it back here.
Display* displayOf(void* display) { return static_cast<Display*>(display); }

}  // namespace

WindowPicture::WindowPicture(int width, int height, std::vector<std::uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

// Outside the picture the answer is a default Rgb. Example: the word 0x007AFF gives r 0, g 122, b
// 255.
Rgb WindowPicture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return {};
    }
    const std::uint32_t word = pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                       static_cast<std::size_t>(x)];
    return {static_cast<int>((word >> 16) & 0xff), static_cast<int>((word >> 8) & 0xff), static_cast<int>(word & 0xff)};
}

// Rows are copied one at a time because cairo's stride can exceed width*4; RGB24 keeps 32-bit
// pixels whose top byte is unused, so the words copy unchanged.
bool WindowPicture::save(const std::filesystem::path& file) const {
    if (empty()) {
        return false;
    }
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height_; ++y) {
        std::memcpy(data + y * stride, pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_),
                    static_cast<std::size_t>(width_) * sizeof(std::uint32_t));
    }
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

// Each channel must lie within `tolerance`, bounds included. Example: (10,120,250) against
// (0,122,255) with 40 is near.
bool near(const Rgb& pixel, const Rgb& want, int tolerance) {
    return std::abs(pixel.r - want.r) <= tolerance && std::abs(pixel.g - want.g) <= tolerance &&
           std::abs(pixel.b - want.b) <= tolerance;
}

// The handler is set before the display opens. With no X server display_ stays null, findWindow
// then fails and captures are empty.
DesktopUser::DesktopUser() {
    XSetErrorHandler(ignoreXError);
    display_ = XOpenDisplay(nullptr);
}

DesktopUser::~DesktopUser() {
    if (display_ != nullptr) {
        XCloseDisplay(displayOf(display_));
    }
}

// Its error output is thrown away. The predicate never holds, so this reads until xdotool closes
// its output or `patience` passes, then stops it. The result is empty when the tool cannot start.
std::vector<std::string> DesktopUser::xdotool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {PRAVIX_E2E_XDOTOOL};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::string error;
    auto process = ChildProcess::start(command, {}, "/dev/null", error);
    if (!process) {
        return {};
    }
    process->waitForLine([](const std::string&) { return false; }, patience);
    process->stop();
    return process->lines();
}

// Searches visible windows by title part every 200 ms and takes the first id, a decimal number.
// Once a window is found, the result depends only on whether it shows a picture within the default
// wait; the search is not repeated.
bool DesktopUser::findWindow(const std::string& titlePart, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (display_ != nullptr && std::chrono::steady_clock::now() < deadline) {
        const auto found = xdotool({"search", "--onlyvisible", "--name", titlePart});
        if (!found.empty() && !found.front().empty()) {
            windowId_ = found.front();
            window_ = std::strtoul(windowId_.c_str(), nullptr, 10);
            // Shown, and drawn at least once.
            const auto first = waitForPicture([](const WindowPicture& p) { return !p.empty(); });
            return !first.empty();
        }
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

void DesktopUser::click(int x, int y) {
    xdotool({"mousemove", "--window", windowId_, std::to_string(x), std::to_string(y), "sleep", "0.1", "click", "1"});
}

void DesktopUser::doubleClick(int x, int y) {
    xdotool({"mousemove", "--window", windowId_, std::to_string(x), std::to_string(y), "sleep", "0.1", "click", "--repeat",
             "2", "--delay", "80", "1"});
}

void DesktopUser::move(int x, int y) {
    xdotool({"mousemove", "--window", windowId_, std::to_string(x), std::to_string(y)});
}

// A positive count clicks button 5, a negative one button 4, once per step; zero only moves.
// Example: -3 gives three clicks of button 4.
void DesktopUser::wheel(int x, int y, int steps) {
    std::vector<std::string> arguments = {"mousemove", "--window", windowId_, std::to_string(x), std::to_string(y),
                                          "sleep", "0.1"};
    for (int i = 0; i < std::abs(steps); ++i) {
        arguments.insert(arguments.end(), {"click", steps > 0 ? "5" : "4", "sleep", "0.05"});
    }
    xdotool(arguments);
}

void DesktopUser::drag(int fromX, int fromY, int toX, int toY) {
    pull(fromX, fromY, toX, toY);
    release();
}

// Presses at the start and moves in eight even steps but leaves the button down; release() ends
// the drag. Integer division rounds down: from x 0 to 100 the steps are 12, 25, 37, 50, 62, 75,
// 87, 100.
void DesktopUser::pull(int fromX, int fromY, int toX, int toY) {
    std::vector<std::string> arguments = {"mousemove", "--window", windowId_, std::to_string(fromX),
                                          std::to_string(fromY), "sleep", "0.1", "mousedown", "1"};
    constexpr int moves = 8;
    for (int i = 1; i <= moves; ++i) {
        const int x = fromX + (toX - fromX) * i / moves;
        const int y = fromY + (toY - fromY) * i / moves;
        arguments.insert(arguments.end(),
                         {"sleep", "0.03", "mousemove", "--window", windowId_, std::to_string(x), std::to_string(y)});
    }
    xdotool(arguments);
}

// No position is given, so the button goes up wherever the pointer is.
void DesktopUser::release() { xdotool({"sleep", "0.1", "mouseup", "1"}); }

// The pointer is moved into the window, at (20, 20), before the key is sent.
void DesktopUser::key(const std::string& name) {
    xdotool({"mousemove", "--window", windowId_, "20", "20", "sleep", "0.1", "key", name});
}

void DesktopUser::focus() {
    xdotool({"windowfocus", "--sync", windowId_});
}

void DesktopUser::type(const std::string& text) {
    xdotool({"mousemove", "--window", windowId_, "20", "20", "sleep", "0.1", "type", "--delay", "30", text});
}

void DesktopUser::resize(int width, int height) {
    xdotool({"windowsize", windowId_, std::to_string(width), std::to_string(height)});
}

void DesktopUser::place(int x, int y) {
    xdotool({"windowmove", "--sync", windowId_, std::to_string(x), std::to_string(y)});
}

namespace {

// The pixels of `drawable` in the rectangle, as a picture.
WindowPicture readPicture(Display* display, Drawable drawable, int x, int y, int width, int height) {
    // Each pixel is masked to its low 24 bits. When X cannot give the image the picture is empty.
    XImage* image = XGetImage(display, drawable, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {};
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)] =
                static_cast<std::uint32_t>(XGetPixel(image, column, row) & 0xffffff);
        }
    }
    XDestroyImage(image);
    return WindowPicture(width, height, std::move(pixels));
}

}  // namespace

// Reads the window's own contents at its current size, and only while it is viewable.
WindowPicture DesktopUser::picture() const {
    if (display_ == nullptr || window_ == 0) {
        return {};
    }
    Display* display = displayOf(display_);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window_, &attributes) == 0 || attributes.map_state != IsViewable) {
        return {};
    }
    return readPicture(display, window_, 0, 0, attributes.width, attributes.height);
}

// Reads the root window where this window lies, so it shows what is on the screen there, including
// anything that covers it. The width is clipped at the right edge: a 300-wide window at x 1800 on
// a screen 1920 wide gives 120. A window partly past the left or top edge gives an empty picture.
WindowPicture DesktopUser::screen() const {
    if (display_ == nullptr || window_ == 0) {
        return {};
    }
    Display* display = displayOf(display_);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window_, &attributes) == 0 || attributes.map_state != IsViewable) {
        return {};
    }
    const Window root = attributes.root;
    XWindowAttributes rootAttributes;
    int x = 0;
    int y = 0;
    Window child = 0;
    if (XGetWindowAttributes(display, root, &rootAttributes) == 0 ||
        XTranslateCoordinates(display, window_, root, 0, 0, &x, &y, &child) == 0) {
        return {};
    }
    // The part of the window that lies on the screen.
    const int width = std::min(attributes.width, rootAttributes.width - x);
    const int height = std::min(attributes.height, rootAttributes.height - y);
    if (x < 0 || y < 0 || width <= 0 || height <= 0) {
        return {};
    }
    return readPicture(display, root, x, y, width, height);
}

// Reads one pixel directly from the window; null when X gives no image for that point.
std::optional<Rgb> DesktopUser::pixel(int x, int y) const {
    if (display_ == nullptr || window_ == 0 || x < 0 || y < 0) {
        return std::nullopt;
    }
    XImage* image = XGetImage(displayOf(display_), window_, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    const unsigned long word = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return Rgb{static_cast<int>((word >> 16) & 0xff), static_cast<int>((word >> 8) & 0xff), static_cast<int>(word & 0xff)};
}

// An empty picture counts as uniform, since all_of never calls the lambda, so front() is never
// reached.
bool WindowPicture::uniform() const {
    return std::all_of(pixels_.begin(), pixels_.end(), [&](std::uint32_t pixel) { return pixel == pixels_.front(); });
}

// Points outside either picture compare as default Rgb values.
int WindowPicture::differingPoints(const WindowPicture& other, int x, int y, int width, int height) const {
    int count = 0;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            const Rgb mine = at(column, row);
            const Rgb theirs = other.at(column, row);
            if (mine.r != theirs.r || mine.g != theirs.g || mine.b != theirs.b) ++count;
        }
    }
    return count;
}

WindowPicture DesktopUser::waitForPicture(const std::function<bool(const WindowPicture&)>& wanted,
                                          std::chrono::milliseconds timeout) const {
    return waitFor(&DesktopUser::picture, wanted, timeout);
}

WindowPicture DesktopUser::waitForScreen(const std::function<bool(const WindowPicture&)>& wanted,
                                         std::chrono::milliseconds timeout) const {
    return waitFor(&DesktopUser::screen, wanted, timeout);
}

// Always captures at least once. An empty capture never satisfies `wanted`, and after the deadline
// the last capture is returned anyway, so callers must test it again.
WindowPicture DesktopUser::waitFor(WindowPicture (DesktopUser::*take)() const,
                                   const std::function<bool(const WindowPicture&)>& wanted,
                                   std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    WindowPicture last;
    for (;;) {
        last = (this->*take)();
        if (!last.empty() && wanted(last)) {
            return last;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return last;
        }
        std::this_thread::sleep_for(100ms);
    }
}

std::filesystem::path DesktopUser::picturesFolder() { return PRAVIX_E2E_PICTURES_DIR; }

}  // namespace pravix::e2e
