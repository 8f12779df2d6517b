/*
 * Tests the image loader, which fetches an image by URL into a view, and the cache behind it. The
 * cache keeps recent images in memory and, when asked, the downloaded bytes on disk. The fixture
 * serves two PNGs, a 404, a non-image page and a route that never answers from a local test
 * server. It also records every view animation and points the cache's disk folder at a temporary
 * directory. Downloads answer only when the virtual main queue runs, so tests either read a view
 * at once (cache hits) or wait until the loader's pending count falls to zero.
 */
#include "Platform/ImageLoader/ImageLoader.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Net/TestServer.h"
#include "Platform/UIKit/UIImageView.h"
#include "tests/support/ShortDeadlines.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace platform::imageloader {
namespace {

using dispatch::ClockMode;
using dispatch::MainQueue;
using net::TestResponse;
using net::TestServer;
using uikit::UIImage;
using uikit::UIImageView;

// Two 2x2 PNG images: red and blue.
const std::vector<std::uint8_t> redPNG = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x10, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x44, 0x0c, 0x10, 0x0a, 0x00, 0x1f, 0xee, 0x03, 0xfd,
    0x8b, 0x5f, 0x14, 0xd4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
const std::vector<std::uint8_t> bluePNG = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x0f, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x60, 0xf8, 0x0f, 0x46, 0x60, 0x0a, 0x00, 0x17, 0xf6, 0x03, 0xfd, 0x7e,
    0xeb, 0x37, 0xf3, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The red component of the image's first pixel.
int firstRed(const std::optional<UIImage>& image) { return image ? image->rgbaPixels().at(0) : -1; }

class ImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::shared().reset(ClockMode::Virtual);
        // Every animation run through UIView is recorded, so a test can count fades and read their
        // duration and options.
        uikit::UIView::setAnimationObserver([this](const uikit::UIViewAnimation& animation) {
            animations_.push_back(animation);
        });
        server_.route("/red.png", TestResponse::bytes(200, redPNG, "image/png"));
        server_.route("/blue.png", TestResponse::bytes(200, bluePNG, "image/png"));
        // A 404 whose body is a valid PNG: the failed-load test shows that the status alone makes
        // the load fail, even though the bytes would decode.
        server_.route("/missing.png", TestResponse::bytes(404, redPNG, "image/png"));
        server_.route("/page.png", TestResponse::text(200, "<html>not an image</html>", "text/html"));
        // This route never answers, so a load of it stays pending until something replaces it.
        server_.holdRoute("/slow.png");
        // Without a disk directory the cache has no disk path at all, as the memory-only cache
        // test shows.
        cache_.setDiskDirectory(dir_.path() / "images");
    }
    void TearDown() override { uikit::UIView::setAnimationObserver(nullptr); }

    // Dereferenced unchecked: the test server's addresses are expected to parse.
    foundation::URL url(const std::string& path) const { return *foundation::URL::fromString(server_.url(path)); }

    // Iterates the loop until every download has answered (and its answer has run).
    void waitForLoads(ImageLoader& loader) {
        ASSERT_TRUE(MainQueue::shared().runUntil([&] { return loader.pendingCount() == 0; }, 10));
    }

    TestServer server_;
    pravix::test::TempDir dir_;
    ImageCache cache_;
    // Declared after cache_ because members are built in declaration order and the loader takes
    // the cache when it is built.
    ImageLoader loader_{cache_};
    std::vector<uikit::UIViewAnimation> animations_;
    foundation::ConsoleCapture console_;
};

TEST_F(ImageLoaderTest, DownloadedImageFadesInAndIsCachedAsDownloaded) {
    auto view = std::make_shared<UIImageView>();
    loader_.setImage(view, url("/red.png"), {.fadeDuration = 1.0, .cacheOriginalImage = true});
    EXPECT_FALSE(view->image());  // never inside the call that asked
    waitForLoads(loader_);

    EXPECT_EQ(firstRed(view->image()), 255);
    ASSERT_EQ(animations_.size(), 1u);
    EXPECT_EQ(animations_[0].duration, 1.0);
    EXPECT_TRUE(uikit::hasFlag(animations_[0].options, uikit::UIViewAnimationOptions::TransitionCrossDissolve));

    // cacheOriginalImage was set, so the file on disk has exactly the PNG's byte count, as it was
    // downloaded.
    auto file = cache_.diskPath(server_.url("/red.png"));
    ASSERT_TRUE(file);
    EXPECT_EQ(std::filesystem::file_size(*file), redPNG.size());
    // One request in all: the fade and the disk write came from a single download.
    EXPECT_EQ(server_.requestCount(), 1u);
}

TEST_F(ImageLoaderTest, CachedImagesAreSetAtOnceWithoutFadeOrRequest) {
    auto first = std::make_shared<UIImageView>();
    loader_.setImage(first, url("/red.png"), {.fadeDuration = 1.0, .cacheOriginalImage = true});
    waitForLoads(loader_);
    animations_.clear();

    auto fromMemory = std::make_shared<UIImageView>();
    // Same loader and cache: the memory copy is set before setImage returns, with no fade even
    // though one was asked.
    loader_.setImage(fromMemory, url("/red.png"), {.fadeDuration = 1.0});
    EXPECT_EQ(firstRed(fromMemory->image()), 255);

    // A new process: only the disk copy is left.
    ImageCache laterCache;
    laterCache.setDiskDirectory(dir_.path() / "images");
    ImageLoader laterLoader(laterCache);
    auto fromDisk = std::make_shared<UIImageView>();
    // The new cache's memory is empty, so this reads the file the first load wrote, again before
    // setImage returns.
    laterLoader.setImage(fromDisk, url("/red.png"), {.fadeDuration = 1.0});
    EXPECT_EQ(firstRed(fromDisk->image()), 255);

    EXPECT_TRUE(animations_.empty());
    // The single request is the first load's; neither cache hit reached the server.
    EXPECT_EQ(server_.requestCount(), 1u);
}

TEST_F(ImageLoaderTest, WithoutCacheOriginalImageNothingIsWrittenToDisk) {
    auto view = std::make_shared<UIImageView>();
    loader_.setImage(view, url("/blue.png"));
    waitForLoads(loader_);
    EXPECT_EQ(firstRed(view->image()), 0);
    EXPECT_TRUE(animations_.empty());  // no fade asked
    // With a directory set, diskPath still gives a path; the file at it just does not exist.
    EXPECT_FALSE(std::filesystem::exists(*cache_.diskPath(server_.url("/blue.png"))));
}

TEST_F(ImageLoaderTest, ANewLoadReplacesThePendingOne) {
    auto view = std::make_shared<UIImageView>();
    // The load of the never-answering route is replaced before it answers, so only blue's answer
    // reaches the view.
    loader_.setImage(view, url("/slow.png"), {.fadeDuration = 1.0});
    loader_.setImage(view, url("/blue.png"), {.fadeDuration = 1.0});
    waitForLoads(loader_);
    EXPECT_EQ(firstRed(view->image()), 0);

    // A later image from the cache also ends the pending download: it is abandoned at once.
    loader_.setImage(view, url("/red.png"));
    // red.png has not been fetched in this test, so it is not in memory and this starts a
    // download.
    EXPECT_EQ(loader_.pendingCount(), 1u);
    // blue.png is in memory, so it is set at once and the red download is dropped: nothing stays
    // pending and red never reaches the cache.
    loader_.setImage(view, url("/blue.png"));
    EXPECT_EQ(loader_.pendingCount(), 0u);
    EXPECT_EQ(firstRed(view->image()), 0);
    EXPECT_FALSE(cache_.memoryImage(server_.url("/red.png")));
}

TEST_F(ImageLoaderTest, FailedLoadsLeaveTheViewAsItWas) {
    // A 404, a text/html page and an unrouted path: each fails without touching the view, the
    // memory cache or the disk.
    for (const char* path : {"/missing.png", "/page.png", "/nowhere.png"}) {
        auto view = std::make_shared<UIImageView>(UIImage::fromData(bluePNG));
        loader_.setImage(view, url(path), {.fadeDuration = 1.0, .cacheOriginalImage = true});
        waitForLoads(loader_);
        EXPECT_EQ(firstRed(view->image()), 0) << path;
        EXPECT_FALSE(cache_.memoryImage(server_.url(path))) << path;
        EXPECT_FALSE(std::filesystem::exists(*cache_.diskPath(server_.url(path)))) << path;
    }
    EXPECT_TRUE(animations_.empty());
}

TEST_F(ImageLoaderTest, AnImageOverTheLimitLoadsNothing) {
    // Streams 256 KiB blocks with no end, so only the loader's byte limit can stop the download.
    server_.endlessRoute("/endless.png", TestResponse::text(200, "", "image/png"),
                         std::vector<std::uint8_t>(256 * 1024, 0x89));
    auto view = std::make_shared<UIImageView>(UIImage::fromData(bluePNG));
    loader_.setImage(view, url("/endless.png"), {.fadeDuration = std::nullopt, .cacheOriginalImage = true});
    waitForLoads(loader_);
    EXPECT_EQ(firstRed(view->image()), 0);
    EXPECT_FALSE(cache_.memoryImage(server_.url("/endless.png")));
    // The server had sent at least the limit, so the load ended by counting bytes, not because the
    // stream ended.
    EXPECT_GE(server_.streamedBytes(), ImageLoader::maxImageBytes);
}

TEST_F(ImageLoaderTest, AnImageThatNeverEndsLoadsNothingOnceItsDeadlineHasPassed) {
    pravix::test::ShortDeadlines deadlines;
    // The route sends one byte every 20 ms and never finishes, so only a deadline can end this
    // load.
    server_.drippingRoute("/drip.png", TestResponse::text(200, "", "image/png"), {0x89}, std::chrono::milliseconds(20));
    auto view = std::make_shared<UIImageView>(UIImage::fromData(bluePNG));
    loader_.setImage(view, url("/drip.png"), {.fadeDuration = std::nullopt, .cacheOriginalImage = true});
    waitForLoads(loader_);
    EXPECT_EQ(firstRed(view->image()), 0);
    EXPECT_FALSE(cache_.memoryImage(server_.url("/drip.png")));
}

TEST_F(ImageLoaderTest, AViewGoneBeforeTheAnswerStillGetsTheImageCached) {
    auto view = std::make_shared<UIImageView>();
    loader_.setImage(view, url("/red.png"));
    // The view's last owner is gone before the answer arrives; the download still completes,
    // caches the image and leaves nothing pending.
    view.reset();
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return cache_.memoryImage(server_.url("/red.png")).has_value(); }, 10));
    EXPECT_EQ(loader_.pendingCount(), 0u);
}

TEST(ImageCacheTest, MemoryKeepsTheMostRecentlyUsed) {
    // Room for two images in memory. Reading "a" makes it the most recent, so storing "c" evicts
    // "b", the least recently used.
    ImageCache cache(2);
    auto red = *UIImage::fromData(redPNG);
    cache.store("a", red, std::nullopt);
    cache.store("b", red, std::nullopt);
    EXPECT_TRUE(cache.memoryImage("a"));
    cache.store("c", red, std::nullopt);
    EXPECT_TRUE(cache.memoryImage("a"));
    EXPECT_FALSE(cache.memoryImage("b"));
    EXPECT_TRUE(cache.memoryImage("c"));
    // No disk directory was set, so there is no disk path at all.
    EXPECT_FALSE(cache.diskPath("a"));
}

TEST(ImageCacheTest, AFileThatIsNoImageIsRemoved) {
    pravix::test::TempDir dir;
    ImageCache cache;
    cache.setDiskDirectory(dir.path());
    // The original bytes are a single 'x': they are written to disk as given, but they do not
    // decode as an image.
    cache.store("k", *UIImage::fromData(redPNG), std::vector<std::uint8_t>{'x'});
    EXPECT_TRUE(std::filesystem::exists(*cache.diskPath("k")));
    // Clearing memory forces diskImage to read the file. The file fails to decode, so it is
    // deleted and no image is returned.
    cache.clearMemory();
    EXPECT_FALSE(cache.diskImage("k"));
    EXPECT_FALSE(std::filesystem::exists(*cache.diskPath("k")));
}

}  // namespace
}  // namespace platform::imageloader
