/*
 * Saves images as PNG files into one folder. Each save encodes the image, creates the folder and
 * any missing parents, and picks the first unused numbered name for the current local second. It
 * then writes to that name with ".part" added and renames the file into place. A failure returns a
 * PhotosError with a readable reason; a success returns nothing and records the path in
 * lastSaved_.
 */
#include "Desktop/PicturesFolderStore.h"

#include <glib.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>

namespace pravix::desktop {

namespace {

// Local time to the second, as digits with a dash between the date and the time; saves within one
// second share it and are told apart by the counter.
std::string timestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

platform::photos::PhotosError failure(const std::string& what)
{
    return platform::photos::PhotosError{"The operation couldn't be completed: " + what};
}

}  // namespace

PicturesFolderStore::PicturesFolderStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path PicturesFolderStore::defaultFolder()
{
    // An unset or empty XDG pictures entry falls back to the home folder.
    if (const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES); pictures != nullptr && *pictures != '\0') {
        return std::filesystem::path(pictures) / "Pravix";
    }
    return std::filesystem::path(g_get_home_dir()) / "Pictures" / "Pravix";
}

std::optional<platform::photos::PhotosError> PicturesFolderStore::saveImage(const platform::uikit::UIImage& image)
{
    const auto png = image.pngData();
    if (!png) {
        return failure("the image could not be encoded.");
    }
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) {
        return failure("the folder " + folder_.string() + " could not be made (" + error.message() + ").");
    }
    const std::string stem = "Pravix-" + timestamp();
    std::filesystem::path target;
    // Counts up from 1 until a name is free: when -1 and -2 already exist for this second, the
    // third save gets -3.
    for (int n = 1;; ++n) {
        target = folder_ / (stem + "-" + std::to_string(n) + ".png");
        if (!std::filesystem::exists(target, error)) {
            break;
        }
    }
    std::filesystem::path temporary = target;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
        out.flush();
        if (!out) {
            std::filesystem::remove(temporary, error);
            return failure("the picture could not be written to " + folder_.string() + ".");
        }
    }
    // The picture counts as saved only once renamed; on failure the partial file is removed and
    // lastSaved_ keeps its old value.
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return failure("the picture could not be stored in " + folder_.string() + ".");
    }
    lastSaved_ = target;
    return std::nullopt;
}

}  // namespace pravix::desktop
