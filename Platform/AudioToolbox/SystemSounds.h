#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace platform::audiotoolbox {

using SystemSoundID = std::uint32_t;

// The system's short feedback sounds. Every sound played is recorded, so headless runs and tests can
// see which feedback the app gave; a host that can make a noise installs a player as well.
// Main thread only.
class SystemSounds {
public:
    using Player = std::function<void(SystemSoundID)>;

    static SystemSounds& shared();

    void play(SystemSoundID soundID);

    // The sounds played since the last clear, oldest first.
    const std::vector<SystemSoundID>& played() const { return played_; }
    void clear() { played_.clear(); }

    // Replaces the audible player (none by default: headless runs only record).
    void setPlayer(Player player) { player_ = std::move(player); }

private:
    SystemSounds() = default;

    std::vector<SystemSoundID> played_;
    Player player_;
};

// The platform's entry point, kept under its familiar role: plays one system sound.
void audioServicesPlaySystemSound(SystemSoundID soundID);

}  // namespace platform::audiotoolbox
