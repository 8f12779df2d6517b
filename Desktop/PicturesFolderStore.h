#pragma once

#include "Platform/Photos/PHPhotoLibrary.h"

#include <filesystem>
#include <optional>

namespace pravix::desktop {

// The desktop's photo library: every saved image becomes a new PNG file in a pictures folder
// ("Pravix-<date>-<time>-<n>.png"), made when the first image is saved. A file is written to a
// temporary name and renamed, so the folder never holds half an image.
class PicturesFolderStore final : public platform::photos::PhotoAssetStore {
public:
    explicit PicturesFolderStore(std::filesystem::path folder);

    // The user's pictures folder (XDG) with "Pravix" under it; $HOME/Pictures when XDG names none.
    static std::filesystem::path defaultFolder();

    std::optional<platform::photos::PhotosError> saveImage(const platform::uikit::UIImage& image) override;
    const std::filesystem::path& folder() const { return folder_; }
    // The file the last successful save wrote.
    const std::optional<std::filesystem::path>& lastSaved() const { return lastSaved_; }

private:
    std::filesystem::path folder_;
    std::optional<std::filesystem::path> lastSaved_;
};

}  // namespace pravix::desktop
