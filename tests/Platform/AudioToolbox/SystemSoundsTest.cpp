/*
 * Checks that SystemSounds records each played ID in order and hands it to the player that is set,
 * and that it still records once the player is cleared.
 */
#include "Platform/AudioToolbox/SystemSounds.h"

#include <gtest/gtest.h>

namespace platform::audiotoolbox {
namespace {

TEST(SystemSoundsTest, RecordsEverySoundInOrderAndPassesItToThePlayer) {
    auto& sounds = SystemSounds::shared();
    sounds.clear();
    std::vector<SystemSoundID> heard;
    sounds.setPlayer([&heard](SystemSoundID id) { heard.push_back(id); });

    audioServicesPlaySystemSound(1520);
    audioServicesPlaySystemSound(1519);
    audioServicesPlaySystemSound(1520);

    EXPECT_EQ(sounds.played(), (std::vector<SystemSoundID>{1520, 1519, 1520}));
    EXPECT_EQ(heard, sounds.played());

    sounds.setPlayer(nullptr);
    sounds.clear();
    audioServicesPlaySystemSound(1519);
    EXPECT_EQ(sounds.played(), (std::vector<SystemSoundID>{1519}));
    // Cleared again so the shared recorder's history does not carry into other tests.
    sounds.clear();
}

}  // namespace
}  // namespace platform::audiotoolbox
