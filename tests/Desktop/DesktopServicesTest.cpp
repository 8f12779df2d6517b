/*
 * Tests for the desktop host's services: reading options from the command line, the pictures
 * folder store that writes shared images as PNG files, and the share dialog that answers a
 * presented activity sheet. Images come from sampleImage, which encodes a gdk-pixbuf as PNG bytes
 * and decodes them into a UIImage, and files are counted with filesIn. ShareDialogTest presents a
 * sheet on the window fixture's root controller and records each completion the sheet reports in
 * outcomes. It drains the main queue after each step, so presentation, dismissal and callbacks
 * have run before anything is checked.
 */
#include "ModelTestSupport.h"

#include "Desktop/DesktopOptions.h"
#include "Desktop/PicturesFolderStore.h"
#include "Desktop/ShareDialog.h"
#include "Platform/UIKit/UIActivityViewController.h"
#include "Platform/UIKit/UIImage.h"
#include "tests/support/TempDir.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace pravix::desktop::test {
namespace {

// A small opaque PNG made with gdk-pixbuf, as image data arrives from the network.
uikit::UIImage sampleImage(int width, int height)
{
    // The pixbuf has an alpha channel and every pixel gets the same RGBA value, so the decoded
    // image is exactly width by height.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, 0x3366ccff);
    gchar* buffer = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    // The PNG bytes are copied into data before g_free releases the gdk-pixbuf buffer, so the
    // image never points at freed memory.
    uikit::UIImage::Data data(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + size);
    g_free(buffer);
    return *uikit::UIImage::fromData(data);
}

// Lists the entries in the order the directory iterator gives them, which is unspecified. A folder
// that does not exist yields an empty list, so files can be counted before the store has made its
// folder.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    if (std::filesystem::exists(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            files.push_back(entry.path());
        }
    }
    return files;
}

TEST(DesktopOptions, TheHostsOptionsAreTakenOutAndTheRestKeepsItsOrder)
{
    // --screenshot and --pictures-dir are taken out together with the value after each. Every
    // other argument, including one followed by a value of its own, keeps its original order.
    const auto parse = extractDesktopOptions(
        {"--bundle-id", "com.dovrel.tessaly", "--screenshot", "/tmp/s.png", "--headless", "--pictures-dir", "/tmp/p"});
    ASSERT_TRUE(parse.ok()) << parse.error;
    EXPECT_EQ(parse.remaining, (std::vector<std::string>{"--bundle-id", "com.dovrel.tessaly", "--headless"}));
    EXPECT_EQ(parse.options.screenshotFile, std::filesystem::path("/tmp/s.png"));
    EXPECT_EQ(parse.options.picturesDirectory, std::filesystem::path("/tmp/p"));

    // With no arguments there is no screenshot file, and the pictures directory falls back to the
    // store's default folder.
    const auto defaults = extractDesktopOptions({});
    EXPECT_FALSE(defaults.options.screenshotFile);
    EXPECT_EQ(defaults.options.picturesDirectory, PicturesFolderStore::defaultFolder());
    EXPECT_EQ(defaults.options.picturesDirectory.filename(), "Pravix");

    // Each option given last, with nothing after it, fails the parse with an error that names that
    // option.
    for (const auto* option : {"--screenshot", "--pictures-dir"}) {
        const auto missing = extractDesktopOptions({"--headless", option});
        EXPECT_EQ(missing.error, std::string(option) + " needs a value");
    }
}

TEST(PicturesFolderStore, EverySaveIsANewCompletePNGInTheFolderMadeOnFirstUse)
{
    pravix::test::TempDir dir;
    // The folder is two levels below the temp dir and does not exist yet. saveImage returns an
    // error only on failure, so an empty result means the save worked.
    PicturesFolderStore store(dir.path() / "Pictures" / "Pravix");
    EXPECT_FALSE(store.saveImage(sampleImage(8, 6)));
    EXPECT_FALSE(store.saveImage(sampleImage(8, 6)));

    // Two saves of identical images must give two files, so names never collide. A leftover
    // temporary file would make the count three.
    const auto files = filesIn(store.folder());
    ASSERT_EQ(files.size(), 2u) << "no temporary file is left behind";
    for (const auto& file : files) {
        EXPECT_EQ(file.extension(), ".png");
        EXPECT_EQ(file.filename().string().rfind("Pravix-", 0), 0u);
        // Decoding each file back shows it is a complete PNG of the saved 8 by 6 size.
        const auto image = uikit::UIImage::fromFile(file);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 8);
        EXPECT_EQ(image->pixelHeight(), 6);
    }
    ASSERT_TRUE(store.lastSaved());
    EXPECT_TRUE(std::filesystem::exists(*store.lastSaved()));
}

TEST(PicturesFolderStore, AFolderThatCannotBeMadeIsAnError)
{
    pravix::test::TempDir dir;
    // A regular file stands where the parent folder should be, so the folder below it cannot be
    // created.
    std::ofstream(dir.path() / "taken") << "a file where the folder should be";
    PicturesFolderStore store(dir.path() / "taken" / "Pravix");
    const auto error = store.saveImage(sampleImage(2, 2));
    ASSERT_TRUE(error);
    EXPECT_NE(error->localizedDescription.find("could not be made"), std::string::npos);
}

class ShareDialogTest : public ModelWindowTest {
protected:
    std::shared_ptr<uikit::UIActivityViewController> presentSheet(std::vector<uikit::UIActivityViewController::ActivityItem> items)
    {
        // The handler turns a missing activity into "(none)", so a cancel shows as ("(none)",
        // false). The queue is drained so the sheet is on screen before a dialog acts on it.
        auto sheet = std::make_shared<uikit::UIActivityViewController>(std::move(items));
        sheet->setCompletionWithItemsHandler([this](std::optional<std::string> activity, bool completed) {
            outcomes.emplace_back(activity.value_or("(none)"), completed);
        });
        root->presentViewController(sheet, true);
        drain();
        return sheet;
    }

    // dir is declared before pictures, so its path exists when pictures is initialised. The
    // pictures folder itself is made only on the first save.
    pravix::test::TempDir dir;
    std::shared_ptr<PicturesFolderStore> pictures = std::make_shared<PicturesFolderStore>(dir.path() / "pictures");
    std::vector<std::pair<std::string, bool>> outcomes;
};

TEST_F(ShareDialogTest, SavingTheImageStoresItAndEndsTheSheetAsCompleted)
{
    auto sheet = presentSheet({std::string("a fox in the snow"), sampleImage(4, 4)});
    ShareDialog dialog(nullptr, sheet, pictures);
    EXPECT_EQ(dialog.sheet(), sheet);
    // Saving writes one file, reports the save activity as completed and dismisses the sheet,
    // which leaves root with nothing presented.
    dialog.saveImage();
    drain();
    EXPECT_EQ(outcomes, (std::vector<std::pair<std::string, bool>>{{ShareDialog::saveImageActivity, true}}));
    EXPECT_EQ(filesIn(pictures->folder()).size(), 1u);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // The sheet has already ended, so the later cancel adds no second outcome.
    dialog.cancel();  // a second choice changes nothing
    drain();
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(ShareDialogTest, CopyingPutsTheTextOnTheClipboardAndClosingCancels)
{
    auto sheet = presentSheet({std::string("first line"), std::string("second line")});
    {
        // The dialog lives in its own scope, so the checks below also show that destroying it
        // after a choice adds no outcome.
        ShareDialog dialog(nullptr, sheet, pictures);
        dialog.copyText();
        drain();
    }
    EXPECT_EQ(outcomes, (std::vector<std::pair<std::string, bool>>{{ShareDialog::copyActivity, true}}));
    std::optional<std::string> clipboard;
    // The clipboard is read asynchronously. The callback stores the text, or an empty string when
    // reading fails, and the queue runs for up to ten seconds until a value arrives.
    gdk_clipboard_read_text_async(gdk_display_get_clipboard(gdk_display_get_default()), nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
            *static_cast<std::optional<std::string>*>(data) = text != nullptr ? text : "";
            g_free(text);
        },
        &clipboard);
    ASSERT_TRUE(platform::dispatch::MainQueue::shared().runUntil([&] { return clipboard.has_value(); }, 10));
    // The two text items are joined with one newline.
    EXPECT_EQ(*clipboard, "first line\nsecond line");

    auto second = presentSheet({std::string("more")});
    ShareDialog dialog(nullptr, second, pictures);
    // Cancelling a fresh sheet reports no activity and not completed.
    dialog.cancel();
    drain();
    EXPECT_EQ(outcomes.back(), (std::pair<std::string, bool>{"(none)", false}));
}

}  // namespace
}  // namespace pravix::desktop::test
