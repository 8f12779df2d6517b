// The desktop tests need GTK set up before any widget or web view exists; they run under Xvfb.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <iostream>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!gtk_init_check()) {
        std::cerr << "test_desktop: no display; run it under xvfb-run -a\n";
        return 1;
    }
    return RUN_ALL_TESTS();
}
