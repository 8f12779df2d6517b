#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace platform::foundation {

enum class DeviceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };

enum class UserInterfaceIdiom { Phone, Pad };

// The main screen's bounds in points and its scale (pixels per point).
struct ScreenMetrics {
    double width = 390.0;
    double height = 844.0;
    double scale = 3.0;
    friend bool operator==(const ScreenMetrics&, const ScreenMetrics&) = default;
};

// Facts about the device. The desktop host sets orientation, idiom and screen from its window;
// tests set them directly. Main queue only.
class Device {
public:
    static Device& current();

    // Loads the vendor identifier kept in <dataDir>/identifierForVendor, making and saving a new
    // random one (atomically: temporary file, fsync, rename) when there is none. A file whose
    // contents are not an identifier is replaced by a new one, with a console line; a file that
    // exists but cannot be read is left alone and a new identifier lasts until exit.
    void configure(const std::filesystem::path& dataDir);

    // Upper-case UUID text, stable per data folder; absent until configured, or when a test made
    // it so.
    std::optional<std::string> identifierForVendor() const { return identifierForVendor_; }
    void setIdentifierForVendor(std::optional<std::string> identifier) { identifierForVendor_ = std::move(identifier); }

    DeviceOrientation orientation() const { return orientation_; }
    void setOrientation(DeviceOrientation orientation) { orientation_ = orientation; }

    UserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    void setUserInterfaceIdiom(UserInterfaceIdiom idiom) { idiom_ = idiom; }

    ScreenMetrics mainScreen() const { return mainScreen_; }
    void setMainScreen(ScreenMetrics metrics) { mainScreen_ = metrics; }

    // Back to the state of a fresh process (no identifier, portrait phone, default screen).
    void reset();

private:
    std::optional<std::string> identifierForVendor_;
    DeviceOrientation orientation_ = DeviceOrientation::Portrait;
    UserInterfaceIdiom idiom_ = UserInterfaceIdiom::Phone;
    ScreenMetrics mainScreen_;
};

}  // namespace platform::foundation
