/*
 * Records every system sound played and passes it on to an optional audible player; the free
 * function goes through the shared instance.
 */
#include "Platform/AudioToolbox/SystemSounds.h"

namespace platform::audiotoolbox {

SystemSounds& SystemSounds::shared() {
    static SystemSounds instance;
    return instance;
}

void SystemSounds::play(SystemSoundID soundID) {
    // Recorded before playing, so played() lists the sound even when no player is installed.
    played_.push_back(soundID);
    if (player_) {
        player_(soundID);
    }
}

void audioServicesPlaySystemSound(SystemSoundID soundID) {
    SystemSounds::shared().play(soundID);
}

}  // namespace platform::audiotoolbox
