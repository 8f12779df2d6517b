/*
 * Checks that Device makes a vendor identifier only once it is configured with a data folder,
 * stores it there so another Device configured on the same folder reads back the same value, and
 * replaces an unreadable stored value while printing one console line. It also checks that the
 * shared Device::current() takes values from its setters and that reset() puts every fact back to
 * its default.
 */
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/UUID.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using platform::foundation::ConsoleCapture;
using platform::foundation::Device;
using platform::foundation::DeviceOrientation;
using platform::foundation::ScreenMetrics;
using platform::foundation::UserInterfaceIdiom;
using platform::foundation::UUID;
using pravix::test::TempDir;

TEST(DeviceTest, VendorIdentifierIsMadeOnceAndKeptPerDataFolder) {
    TempDir dir;
    Device first;
    // A Device that has not been configured has no identifier, and configure() with a folder
    // creates one.
    EXPECT_FALSE(first.identifierForVendor());
    first.configure(dir.path());
    ASSERT_TRUE(first.identifierForVendor());
    // Parsing the identifier and printing it again gives the same text, so it is stored in the
    // UUID's own string form.
    auto parsed = UUID::fromString(*first.identifierForVendor());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->uuidString(), *first.identifierForVendor());

    // A second Device on the same folder must read the stored identifier rather than make a new
    // one, and a different folder gets a different one.
    Device again;  // the next launch
    again.configure(dir.path());
    EXPECT_EQ(again.identifierForVendor(), first.identifierForVendor());

    TempDir otherInstall;
    Device other;
    other.configure(otherInstall.path());
    EXPECT_NE(other.identifierForVendor(), first.identifierForVendor());
}

TEST(DeviceTest, FileWithoutAnIdentifierIsReplacedWithAConsoleLine) {
    TempDir dir;
    // The file name matches the path in the expected console line below, so this puts bad content
    // where Device keeps the identifier.
    std::ofstream(dir.path() / "identifierForVendor") << "not an identifier";
    ConsoleCapture console;
    Device device;
    device.configure(dir.path());
    ASSERT_TRUE(device.identifierForVendor());
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0], "Device: " + (dir.path() / "identifierForVendor").string() +
                                      " holds no identifier; making a new one");
    // The replacement was written back to the file, since a later Device on the folder reads that
    // same value.
    Device next;
    next.configure(dir.path());
    EXPECT_EQ(next.identifierForVendor(), device.identifierForVendor());
}

TEST(DeviceTest, TestsSetTheFactsAndResetRestoresAFreshDevice) {
    Device& device = Device::current();
    device.setIdentifierForVendor("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    device.setOrientation(DeviceOrientation::LandscapeLeft);
    device.setUserInterfaceIdiom(UserInterfaceIdiom::Pad);
    device.setMainScreen({1024, 1366, 2});
    EXPECT_EQ(Device::current().userInterfaceIdiom(), UserInterfaceIdiom::Pad);
    EXPECT_EQ(Device::current().mainScreen(), (ScreenMetrics{1024, 1366, 2}));
    device.setIdentifierForVendor(std::nullopt);
    EXPECT_FALSE(device.identifierForVendor());

    // Device::current() is shared, so reset() is what keeps these set facts from reaching later
    // tests: Portrait, Phone, an empty ScreenMetrics and no identifier.
    device.reset();
    EXPECT_EQ(device.orientation(), DeviceOrientation::Portrait);
    EXPECT_EQ(device.userInterfaceIdiom(), UserInterfaceIdiom::Phone);
    EXPECT_EQ(device.mainScreen(), ScreenMetrics{});
    EXPECT_FALSE(device.identifierForVendor());
}

}  // namespace
