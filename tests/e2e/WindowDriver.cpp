/*
 * Finds the test app's window in the X server, reads its pixels and sends it clicks and keys. The
 * constructor opens the display named by the environment. findWindowOf stores the largest viewable
 * top-level window whose _NET_WM_PID matches the process, and picture() returns nullopt until a
 * window is stored. Pictures come from XGetImage, packed as 8-bit RGB rows that
 * WindowPicture::save hands to gdk-pixbuf as a PNG. Input goes through a spawned xdotool, and each
 * failure leaves its reason in problem_.
 */
#include "tests/e2e/WindowDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

// posix_spawn is given this so xdotool inherits the test's environment, DISPLAY included.
extern char** environ;

namespace pravix::e2e {

namespace {

// The _NET_WM_PID of a window, if it has one.
std::optional<pid_t> windowProcess(Display* display, Window window) {
    // With only_if_exists set, an atom no client has interned yields None, so no window can carry
    // the property and no atom is created.
    const Atom property = XInternAtom(display, "_NET_WM_PID", True);
    if (property == None) {
        return std::nullopt;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<pid_t> pid;
    // Asks for one CARDINAL item; Xlib hands format-32 data back as an array of long, hence the
    // read through unsigned long.
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && count == 1 && format == 32) {
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    }
    // Freed whether or not the checks passed, since Xlib may return data of the wrong type or
    // count.
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

// Where a colour channel sits in a pixel value, scaled to 8 bits.
int channel(unsigned long pixel, unsigned long mask) {
    // The shift loop below would never end on a zero mask.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    // E.g. mask 0xF800 gives shift 11 and max 31, so a field value of 16 becomes 16*255/31 = 131
    // and 31 becomes 255.
    const unsigned long max = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

WindowPicture::Pixel WindowPicture::at(int x, int y) const {
    // Points outside the picture read as black (0, 0, 0).
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return {};
    }
    // E.g. width 100 and point (2, 1): (1*100 + 2)*3 = 306.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

bool WindowPicture::save(const std::filesystem::path& file) const {
    if (width <= 0 || height <= 0) {
        return false;
    }
    // The pixbuf borrows rgb without copying (no destroy function), with a row stride of width*3
    // to match the packing.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, width, height, width * 3,
                                                 nullptr, nullptr);
    const bool saved = pixbuf != nullptr && gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr);
    if (pixbuf != nullptr) {
        g_object_unref(pixbuf);
    }
    return saved;
}

WindowDriver::WindowDriver() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        problem_ = "no X display (run the test under xvfb-run -a)";
    }
}

WindowDriver::~WindowDriver() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

bool WindowDriver::findWindowOf(pid_t pid, double timeoutSeconds) {
    if (display_ == nullptr) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        // Reset on each pass; window_ is only written when a larger matching window is seen.
        long bestArea = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) != 0) {
            for (unsigned int i = 0; i < count; ++i) {
                XWindowAttributes attributes;
                // Unmapped or unviewable windows are skipped, so a window that is not on screen
                // yet is not picked.
                if (XGetWindowAttributes(display_, children[i], &attributes) == 0 || attributes.map_state != IsViewable) {
                    continue;
                }
                const long area = static_cast<long>(attributes.width) * attributes.height;
                if (windowProcess(display_, children[i]) == pid && area > bestArea) {
                    bestArea = area;
                    window_ = children[i];
                }
            }
            if (children != nullptr) {
                XFree(children);
            }
        }
        // Polls every 100 ms until a match or the deadline.
        if (window_ != 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    problem_ = "no window of process " + std::to_string(pid) + " showed";
    return false;
}

std::optional<WindowPicture> WindowDriver::picture() {
    if (display_ == nullptr || window_ == 0) {
        return std::nullopt;
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window_, &attributes) == 0) {
        return std::nullopt;
    }
    return picture(0, 0, attributes.width, attributes.height);
}

std::optional<WindowPicture> WindowDriver::picture(int x, int y, int width, int height) {
    if (display_ == nullptr || window_ == 0 || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    // Waits until the server has handled earlier requests, so the image is taken after them.
    XSync(display_, False);
    XImage* image = XGetImage(display_, window_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    WindowPicture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.reserve(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3);
    for (int row = 0; row < picture.height; ++row) {
        for (int column = 0; column < picture.width; ++column) {
            // The image's channel masks let any TrueColor layout become 8-bit RGB.
            const unsigned long pixel = XGetPixel(image, column, row);
            picture.rgb.push_back(static_cast<std::uint8_t>(channel(pixel, image->red_mask)));
            picture.rgb.push_back(static_cast<std::uint8_t>(channel(pixel, image->green_mask)));
            picture.rgb.push_back(static_cast<std::uint8_t>(channel(pixel, image->blue_mask)));
        }
    }
    XDestroyImage(image);
    return picture;
}

bool WindowDriver::runXdotool(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // A copy whose data() gives the non-const char* that argv needs; the program path goes first
    // as argv[0], and argv ends with nullptr.
    std::vector<std::string> owned = arguments;
    owned.insert(owned.begin(), PRAVIX_E2E_XDOTOOL);
    for (auto& argument : owned) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, PRAVIX_E2E_XDOTOOL, nullptr, nullptr, argv.data(), environ) != 0) {
        problem_ = std::string("cannot run ") + PRAVIX_E2E_XDOTOOL;
        return false;
    }
    int status = 0;
    // A failed wait, a death by signal or any nonzero exit all count as failure, reported by the
    // subcommand's name.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        problem_ = "xdotool failed: " + arguments.front();
        return false;
    }
    return true;
}

bool WindowDriver::click(int x, int y) {
    // With --window the move is relative to the window; the left-button click runs only if the
    // move succeeded.
    const std::string window = std::to_string(window_);
    return runXdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)}) &&
           runXdotool({"click", "1"});
}

bool WindowDriver::pressKey(const std::string& keyName) { return runXdotool({"key", keyName}); }

}  // namespace pravix::e2e
