#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <string>

namespace pravix::desktop {

// A PNG of what a shown widget displays now, web pages included, rendered by the widget's own
// renderer at its logical size.
class WindowScreenshot {
public:
    // Empty on success, else what went wrong. A picture of one colour all over shows nothing and
    // is not written.
    static std::string write(GtkWidget* widget, const std::filesystem::path& file);
    static constexpr const char* blank = "the window is blank (one colour all over)";
    // The start of the problem told when the picture was taken but the file could not be written
    // (the reason follows): trying again will not help.
    static constexpr const char* writeFailure = "could not write ";
    static bool isWriteFailure(const std::string& problem);
    // Why a picture could not be written to `file` (a folder, a place with no write permission), so
    // a run that cannot keep its picture stops before it starts; empty when it looks writable.
    static std::string targetProblem(const std::filesystem::path& file);
    // Whether the shown widget displays more than one colour now.
    static bool showsSomething(GtkWidget* widget);
};

}  // namespace pravix::desktop
