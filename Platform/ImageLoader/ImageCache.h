#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/UIImage.h"

namespace platform::imageloader {

// Remote images kept by their URL text: decoded images in memory (the most recently used ones),
// and the bytes as downloaded in a folder on disk, so that a later process shows them without the
// network. Main queue only.
class ImageCache {
public:
    using Bytes = std::vector<std::uint8_t>;

    // The process-wide cache; memory only until setDiskDirectory names a folder.
    static ImageCache& shared();

    explicit ImageCache(std::size_t memoryLimit = 100);
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The folder for the bytes on disk (made when first written); nullopt keeps them in memory only.
    void setDiskDirectory(std::optional<std::filesystem::path> directory);
    const std::optional<std::filesystem::path>& diskDirectory() const { return diskDirectory_; }

    std::optional<uikit::UIImage> memoryImage(const std::string& key);
    // The image decoded from the bytes on disk, also taken into memory; empty when there are none
    // or they are no image (such a file is removed).
    std::optional<uikit::UIImage> diskImage(const std::string& key);

    // Keeps the image in memory and, when `original` is given and there is a disk folder, its bytes
    // on disk. The file is written whole or not at all (temporary file, then rename).
    void store(const std::string& key, const uikit::UIImage& image, const std::optional<Bytes>& original);

    void clearMemory();
    // The file that holds (or would hold) the bytes of `key`; empty without a disk folder.
    std::optional<std::filesystem::path> diskPath(const std::string& key) const;

private:
    void remember(const std::string& key, const uikit::UIImage& image);

    std::size_t memoryLimit_;
    std::optional<std::filesystem::path> diskDirectory_;
    // Most recently used first.
    std::list<std::pair<std::string, uikit::UIImage>> recent_;
    std::map<std::string, std::list<std::pair<std::string, uikit::UIImage>>::iterator> index_;
};

}  // namespace platform::imageloader
