/*
 * Shared fixture for the painter and input tests. Canvas owns a Cairo ARGB32 image surface for
 * ModelPainter to draw into and reads its pixels back unpremultiplied; near compares colours
 * within a tolerance. ModelWindowTest builds a visible 200 by 200 model window with a white root
 * screen. SetUp resets the main queue to the virtual clock and resets the device and application
 * singletons before it creates the window, and TearDown releases the window before resetting them
 * again.
 */
#pragma once

#include "Desktop/ModelPainter.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Device.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace pravix::desktop::test {

namespace uikit = platform::uikit;

struct Pixel {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 0;
};

// Alpha is ignored, and each colour channel may differ by up to the tolerance, so (127, 127, 255)
// matches (128, 128, 255).
inline bool near(const Pixel& p, int r, int g, int b, int tolerance = 6)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

// One painted slice of a model window, read back pixel by pixel.
class Canvas {
public:
    // surface_ is declared before cr_, so the surface already exists when the context is created
    // on it. A new image surface starts fully transparent.
    Canvas(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), cr_(cairo_create(surface_))
    {
    }
    ~Canvas()
    {
        // The context is destroyed before the surface it draws to. Copying is deleted because two
        // copies would destroy the same Cairo objects twice.
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }

    Pixel at(int x, int y) const
    {
        // Flushing makes Cairo's pending drawing visible in the surface memory. Rows are stride
        // bytes apart, which can exceed width times 4.
        cairo_surface_flush(surface_);
        const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        std::uint32_t word = 0;
        std::memcpy(&word, row + x * 4, sizeof word);
        // ARGB32 stores each pixel as one native 32-bit word with alpha in the top byte, so shifts
        // extract the channels whatever the byte order.
        Pixel p{static_cast<int>((word >> 16) & 0xff), static_cast<int>((word >> 8) & 0xff),
            static_cast<int>(word & 0xff), static_cast<int>(word >> 24)};
        if (p.a > 0 && p.a < 255) {  // back from premultiplied
            // For example, a stored red of 64 at alpha 128 gives 64 * 255 / 128 = 127. Alpha 0 and
            // alpha 255 need no division.
            p.r = p.r * 255 / p.a;
            p.g = p.g * 255 / p.a;
            p.b = p.b * 255 / p.a;
        }
        return p;
    }

    // Pixels inside the rectangle that are not white.
    int inkIn(int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Pixel p = at(x, y);
                // The rectangle is half-open, x0..x1-1 by y0..y1-1. Transparent pixels are not
                // counted, and neither are pixels within 40 of white on each channel, so faint
                // antialiased fringes do not count as ink.
                if (p.a > 0 && !near(p, 255, 255, 255, 40)) {
                    ++count;
                }
            }
        }
        return count;
    }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// A visible model window of 200 x 200 points with an empty root screen, on the virtual clock.
class ModelWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::dispatch::MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual);
        platform::foundation::Device::current().reset();
        platform::foundation::Device::current().setMainScreen({200, 200, 1});
        uikit::UIApplication::shared().reset();
        window = std::make_shared<uikit::UIWindow>();
        root = std::make_shared<uikit::UIViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->setBackgroundColor(uikit::Color{1, 1, 1, 1});
        drain();
    }

    void TearDown() override
    {
        window.reset();
        root.reset();
        uikit::UIApplication::shared().reset();
        platform::dispatch::MainQueue::shared().reset(platform::dispatch::ClockMode::Virtual);
        platform::foundation::Device::current().reset();
    }

    static void drain() { platform::dispatch::MainQueue::shared().drain(); }

    std::shared_ptr<uikit::UIView> addView(const uikit::CGRect& frame, uikit::Color color,
        const std::shared_ptr<uikit::UIView>& parent = nullptr)
    {
        auto view = std::make_shared<uikit::UIView>(frame);
        view->setBackgroundColor(color);
        (parent ? parent : root->view())->addSubview(view);
        return view;
    }

    // Each paint is a frame of its own. Slice 0 holds what lies below the first visible web view,
    // and slice 1 what lies above it.
    void paint(Canvas& canvas, std::size_t slice = 0)
    {
        painter.beginFrame(0);
        painter.paintSlice(canvas.cr(), *window, slice);
        painter.endFrame();
    }

    std::shared_ptr<uikit::UIWindow> window;
    std::shared_ptr<uikit::UIViewController> root;
    ModelPainter painter;
};

}  // namespace pravix::desktop::test
