/*
 * Caches decoded images in a bounded most-recently-used list in memory and, when a folder is set,
 * their original bytes in files named by a SHA-256 digest of the key. recent_ keeps entries in use
 * order and index_ maps each key to its list node, so a lookup moves the node to the front. A disk
 * hit is decoded and taken into memory through remember, the path store uses too.
 */
#include "Platform/ImageLoader/ImageCache.h"

#include <glib.h>

#include <system_error>

#include "Platform/Foundation/Console.h"

namespace platform::imageloader {

ImageCache& ImageCache::shared() {
    static ImageCache* cache = new ImageCache();
    return *cache;
}

// A limit of zero becomes one, so remember keeps at least the entry just stored.
ImageCache::ImageCache(std::size_t memoryLimit) : memoryLimit_(memoryLimit == 0 ? 1 : memoryLimit) {}

void ImageCache::setDiskDirectory(std::optional<std::filesystem::path> directory) {
    diskDirectory_ = std::move(directory);
}

std::optional<std::filesystem::path> ImageCache::diskPath(const std::string& key) const {
    if (!diskDirectory_) {
        return std::nullopt;
    }
    // A digest names the file: URL texts hold characters no file name may, and can be long.
    gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, key.data(), static_cast<gssize>(key.size()));
    std::filesystem::path path = *diskDirectory_ / digest;
    g_free(digest);
    return path;
}

std::optional<uikit::UIImage> ImageCache::memoryImage(const std::string& key) {
    auto found = index_.find(key);
    if (found == index_.end()) {
        return std::nullopt;
    }
    // splice moves the node to the front without invalidating the iterator kept in index_.
    recent_.splice(recent_.begin(), recent_, found->second);
    return found->second->second;
}

std::optional<uikit::UIImage> ImageCache::diskImage(const std::string& key) {
    auto path = diskPath(key);
    std::error_code error;
    if (!path || !std::filesystem::is_regular_file(*path, error)) {
        return std::nullopt;
    }
    auto image = uikit::UIImage::fromFile(*path);
    if (!image) {
        // A file that does not decode is removed, so it is not read again.
        std::filesystem::remove(*path, error);
        return std::nullopt;
    }
    remember(key, *image);
    return image;
}

void ImageCache::store(const std::string& key, const uikit::UIImage& image, const std::optional<Bytes>& original) {
    remember(key, image);
    auto path = diskPath(key);
    if (!original || !path) {
        return;
    }
    std::error_code error;
    // An error here is ignored; it shows up when the write below fails.
    std::filesystem::create_directories(path->parent_path(), error);
    GError* failure = nullptr;
    // g_file_set_contents writes a temporary file and renames it over the target.
    if (!g_file_set_contents(path->c_str(), reinterpret_cast<const gchar*>(original->data()),
                             static_cast<gssize>(original->size()), &failure)) {
        foundation::Console::print(std::string("image cache: cannot write ") + path->string() + ": " +
                                   (failure ? failure->message : "unknown error"));
        g_clear_error(&failure);
    }
}

void ImageCache::clearMemory() {
    recent_.clear();
    index_.clear();
}

void ImageCache::remember(const std::string& key, const uikit::UIImage& image) {
    if (auto found = index_.find(key); found != index_.end()) {
        // An existing entry is dropped first, so each key has one node and storing it again moves
        // it to the front.
        recent_.erase(found->second);
        index_.erase(found);
    }
    recent_.emplace_front(key, image);
    index_[key] = recent_.begin();
    // Evicts from the back, the least recently used: with a limit of 2, a third key drops the
    // oldest.
    while (recent_.size() > memoryLimit_) {
        index_.erase(recent_.back().first);
        recent_.pop_back();
    }
}

}  // namespace platform::imageloader
