#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <string>

namespace pravix::desktop {

// A PNG of what a shown widget displays now, web pages included, rendered by the widget's own
// renderer at its logical size.
class WindowScreenshot {
public:
    // Empty on success, else what went wrong.
    static std::string write(GtkWidget* widget, const std::filesystem::path& file);
};

}  // namespace pravix::desktop
