/*
 * Checks that a profile's image address gains a size parameter. The parameter goes before any
 * fragment and is joined with "&" when a query is already there. A profile without a picture has
 * no image and no address.
 */
#include "Platform/GoogleSignIn/GIDGoogleUser.h"

#include <gtest/gtest.h>

namespace platform::googlesignin {
namespace {

TEST(GIDProfileDataTest, TheImageURLAsksForTheDimension) {
    const struct {
        std::optional<std::string> picture;
        std::optional<std::string> url;
    } cases[] = {
        {"https://img.example/a.png", "https://img.example/a.png?sz=200"},
        {"https://img.example/a.png?v=2", "https://img.example/a.png?v=2&sz=200"},
        {"https://img.example/a.png#top", "https://img.example/a.png?sz=200#top"},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const GIDProfileData profile("Ada", "ada@example.org", c.picture);
        EXPECT_EQ(profile.hasImage(), c.picture.has_value());
        EXPECT_EQ(profile.imageURL(200), c.url);
    }
}

}  // namespace
}  // namespace platform::googlesignin
