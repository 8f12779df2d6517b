/*
 * Checks how Bundle reads a resources folder. Info values come from Info.json, and an entry under
 * ByBundleIdentifier overrides them for the matching identifier. Colours come from hex texts in
 * Colors.json, resources are found by name and type only inside the folder, and image names
 * resolve under Images. SetUp builds a fresh tree in a temporary folder for each fixture test,
 * with a file just outside Resources and a folder named like a page, so that escaping or
 * folder-hitting lookups can be shown refused. The last test reads the shipped resources from the
 * folder named by PRAVIX_SOURCE_DIR.
 */
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"

#include "tests/support/TempDir.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace platform::foundation {
namespace {

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode writes the text byte for byte.
    std::ofstream(path, std::ios::binary) << text;
}

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // CFBundleVersion is a number at top level but text in the override, so infoString gives
        // nothing for the plain bundle and "12" for the overridden one.
        writeFile(resources() / "Info.json", R"({
            "CFBundleDisplayName": "Pravix",
            "CFBundleShortVersionString": "1.0",
            "CFBundleVersion": 7,
            "ByBundleIdentifier": {
                "com.dovrel.ebbrand": {"CFBundleDisplayName": "Quill", "CFBundleVersion": "12"}
            }
        })");
        writeFile(resources() / "Colors.json",
                  R"({"BackgroundColor1": "#FF8000", "Translucent": "#00000080", "Broken": "#12345", "NotText": 3})");
        writeFile(resources() / "key.pem", "key bytes");
        writeFile(resources() / "Pages" / "home.html", "<html></html>");
        writeFile(resources() / "Pages" / "newplayer" / "recipeDetail.html", "<html></html>");
        writeFile(resources() / "Images" / "tick.png", "png");
        writeFile(resources() / "Images" / "photo.jpg", "jpg");
        // Outside Resources: the target that escaping lookups must not reach.
        writeFile(temp_.path() / "secret.html", "outside");
        // A folder with a page's name: looking up "folder" of type html must not return it.
        std::filesystem::create_directories(resources() / "Pages" / "folder.html");
    }

    std::filesystem::path resources() const { return temp_.path() / "Resources"; }
    // The default identifier has no override entry, so the top-level values apply.
    Bundle bundle(std::optional<std::string> identifier = "com.dovrel.tessaly") const {
        return Bundle(std::move(identifier), resources());
    }

    pravix::test::TempDir temp_;
};

TEST_F(BundleTest, InfoValuesComeFromInfoJsonWithPerIdentifierOverrides) {
    auto plain = bundle();
    EXPECT_EQ(plain.infoString("CFBundleDisplayName"), "Pravix");
    EXPECT_EQ(plain.infoString("CFBundleShortVersionString"), "1.0");
    // A value that is not text is there, but not as text.
    EXPECT_EQ(plain.infoString("CFBundleVersion"), std::nullopt);
    // The raw value is still the number 7.
    EXPECT_EQ(plain.objectForInfoDictionaryKey("CFBundleVersion"), JsonValue(7));
    // CFBundleIdentifier is not in the file; it comes from the identifier given to the bundle.
    EXPECT_EQ(plain.infoString("CFBundleIdentifier"), "com.dovrel.tessaly");
    // The override table itself is not exposed as an info key.
    EXPECT_FALSE(plain.objectForInfoDictionaryKey("ByBundleIdentifier"));

    auto variant = bundle("com.dovrel.ebbrand");
    EXPECT_EQ(variant.infoString("CFBundleDisplayName"), "Quill");
    EXPECT_EQ(variant.infoString("CFBundleVersion"), "12");
    // Keys the override leaves out fall back to the top level.
    EXPECT_EQ(variant.infoString("CFBundleShortVersionString"), "1.0");

    auto none = bundle(std::nullopt);
    EXPECT_EQ(none.bundleIdentifier(), std::nullopt);
    EXPECT_FALSE(none.objectForInfoDictionaryKey("CFBundleIdentifier"));
}

TEST_F(BundleTest, UnreadableInfoGivesNoValuesAndSaysSo) {
    writeFile(resources() / "Info.json", "{ not json");
    ConsoleCapture console;
    auto broken = bundle();
    EXPECT_EQ(broken.infoString("CFBundleDisplayName"), std::nullopt);
    // Two failed reads and one console line: a broken file is reported once.
    EXPECT_EQ(broken.infoString("CFBundleDisplayName"), std::nullopt);
    EXPECT_EQ(console.lines().size(), 1u);
}

struct LookupCase {
    std::string name;
    std::string type;
    std::optional<std::string> relativePath;  // under the resources folder
};

class BundleLookupTest : public BundleTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(BundleLookupTest, FindsResourcesOnlyInsideTheResourcesFolder) {
    auto url = bundle().urlForResource(GetParam().name, GetParam().type);
    // An empty relativePath means the lookup must be refused.
    if (!GetParam().relativePath) {
        EXPECT_FALSE(url) << GetParam().name << " -> " << url->absoluteString();
        return;
    }
    ASSERT_TRUE(url) << GetParam().name;
    EXPECT_TRUE(url->isFileURL());
    // The expected path is built the same way the fixture built the file.
    EXPECT_EQ(url->path(), (resources() / *GetParam().relativePath).string());
}

// Found: names searched in subfolders ("home" finds Pages/home.html), and a full name with an
// empty type. Refused: a wrong extension, an empty name, a folder, any ".." segment (even
// "newplayer/../home", which stays inside), ".." carried in the type, and an absolute path.
INSTANTIATE_TEST_SUITE_P(
    Table, BundleLookupTest,
    ::testing::Values(LookupCase{"key", "pem", "key.pem"}, LookupCase{"home", "html", "Pages/home.html"},
                      LookupCase{"newplayer/recipeDetail", "html", "Pages/newplayer/recipeDetail.html"},
                      LookupCase{"Pages/home", "html", "Pages/home.html"}, LookupCase{"key.pem", "", "key.pem"},
                      LookupCase{"missing", "html", std::nullopt}, LookupCase{"home", "htm", std::nullopt},
                      LookupCase{"", "html", std::nullopt}, LookupCase{"folder", "html", std::nullopt},
                      LookupCase{"../secret", "html", std::nullopt},
                      LookupCase{"Pages/../../secret", "html", std::nullopt},
                      LookupCase{"newplayer/../home", "html", std::nullopt},
                      LookupCase{"home", "/../../secret.html", std::nullopt},
                      LookupCase{"/etc/hostname", "", std::nullopt}),
    pravix::test::numberedBy([](const LookupCase& c) {
        // Gives names such as "finds home html" for each numbered instance.
        return (c.relativePath ? "finds " : "refuses ") + c.name + " " + c.type;
    }));

TEST_F(BundleTest, ResourceURLsTakeAPageQueryRelativeToThem) {
    auto page = bundle().urlForResource("newplayer/recipeDetail", "html");
    ASSERT_TRUE(page);
    // A query-only string resolved against the page keeps the page's path and appends the query.
    auto withQuery = URL::fromString("?appname=x&code=7", *page);
    ASSERT_TRUE(withQuery);
    EXPECT_EQ(withQuery->absoluteString(), page->absoluteString() + "?appname=x&code=7");
}

TEST_F(BundleTest, NamedColoursReadHexTexts) {
    auto plain = bundle();
    // FF gives 1.0, 80 gives 128/255 and 00 gives 0. Six digits leave alpha at 1.
    EXPECT_EQ(plain.colorNamed("BackgroundColor1"), (Color{1.0, 128 / 255.0, 0.0, 1.0}));
    // With eight digits, the last pair is alpha.
    EXPECT_EQ(plain.colorNamed("Translucent"), (Color{0, 0, 0, 128 / 255.0}));
    EXPECT_EQ(plain.colorNamed("Broken"), std::nullopt);
    EXPECT_EQ(plain.colorNamed("NotText"), std::nullopt);
    EXPECT_EQ(plain.colorNamed("Missing"), std::nullopt);
}

TEST(ColorTest, ParsesOnlyHashHexTexts) {
    EXPECT_EQ(Color::fromHexString("#ff6f5e"), (Color{1.0, 0x6F / 255.0, 0x5E / 255.0, 1.0}));
    // Refused: empty text, a lone '#', no '#', five, seven or ten digits, and non-hex letters.
    for (const char* bad : {"", "#", "ff6f5e", "#ff6f5", "#ff6f5e0", "#gg6f5e", "#ff6f5e00ff"}) {
        EXPECT_EQ(Color::fromHexString(bad), std::nullopt) << bad;
    }
}

TEST_F(BundleTest, NamedImagesAreFilesUnderImages) {
    auto plain = bundle();
    // A name without an extension finds tick.png, but "photo" does not find photo.jpg. The jpg is
    // reached only by its full name.
    EXPECT_EQ(plain.imagePathNamed("tick"), resources() / "Images" / "tick.png");
    EXPECT_EQ(plain.imagePathNamed("photo.jpg"), resources() / "Images" / "photo.jpg");
    EXPECT_EQ(plain.imagePathNamed("photo"), std::nullopt);
    // Refused even though the path would resolve to an existing image.
    EXPECT_EQ(plain.imagePathNamed("../Images/tick"), std::nullopt);
    EXPECT_EQ(plain.imagePathNamed(""), std::nullopt);
}

TEST_F(BundleTest, MainBundleIsConfiguredAtLaunchAndKeepsItsReference) {
    // The reference is taken before configuring, and the check below shows configureMain updates
    // that same object.
    Bundle& main = Bundle::main();
    Bundle::configureMain("com.dovrel.ebbrand", resources());
    EXPECT_EQ(&Bundle::main(), &main);
    EXPECT_EQ(main.bundleIdentifier(), "com.dovrel.ebbrand");
    EXPECT_EQ(main.infoString("CFBundleDisplayName"), "Quill");
    Bundle::configureMain("com.dovrel.halbrin", resources());
    // An identifier without an override entry gives the top-level values.
    EXPECT_EQ(main.infoString("CFBundleDisplayName"), "Pravix");
    // With no identifier and an empty folder, lookups find nothing.
    Bundle::configureMain(std::nullopt, {});
    EXPECT_FALSE(main.urlForResource("key", "pem"));
}

TEST(AppResourcesTest, ShippedInfoAndColoursAreReadable) {
    const char* source = std::getenv("PRAVIX_SOURCE_DIR");
    // The test run must set this variable; without it the test fails here.
    ASSERT_NE(source, nullptr);
    Bundle app("com.dovrel.tessaly", std::filesystem::path(source) / "Pravix" / "Resources");
    EXPECT_TRUE(app.infoString("CFBundleDisplayName"));
    EXPECT_TRUE(app.infoString("CFBundleShortVersionString"));
    EXPECT_TRUE(app.infoString("CFBundleVersion"));
    EXPECT_TRUE(app.colorNamed("BackgroundColor1"));
    EXPECT_TRUE(app.colorNamed("BackgroundColor2"));
}

}  // namespace
}  // namespace platform::foundation
