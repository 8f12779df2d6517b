#pragma once

#include <array>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <utility>

// The base bundle identifiers that the app compares; any other identifier takes each table's
// default.
namespace pravix::variants {

inline constexpr const char* tessaly = "com.dovrel.tessaly";    // anime art images
inline constexpr const char* brimwell = "com.dovrel.brimwell";  // cartoon art images
inline constexpr const char* quenfor = "com.dovrel.quenfor";    // avatar images
inline constexpr const char* morrant = "com.dovrel.morrant";    // landscape images
inline constexpr const char* ostvig = "com.dovrel.ostvig";      // wallpaper images
inline constexpr const char* kelpiro = "com.dovrel.kelpiro";    // fantasy art images
inline constexpr const char* suvane = "com.dovrel.suvane";      // general art images
inline constexpr const char* halbrin = "com.dovrel.halbrin";    // recipe variant
inline constexpr const char* zentaro = "com.dovrel.zentaro";    // neon art images
inline constexpr const char* wuldane = "com.dovrel.wuldane";    // portrait images
inline constexpr const char* nivomar = "com.dovrel.nivomar";    // photo-enhancer variant
inline constexpr const char* ebbrand = "com.dovrel.ebbrand";    // writing-assistant variant
inline constexpr const char* glasfen = "com.dovrel.glasfen";    // comment-generator variant
inline constexpr const char* ruxmoor = "com.dovrel.ruxmoor";    // e-mail-assistant variant
inline constexpr const char* fenwoth = "com.dovrel.fenwoth";    // compared by the settings rows only

// Every variant, in the order above (the settings-only identifier is not one).
inline constexpr std::array<const char*, 14> all = {tessaly, brimwell, quenfor, morrant, ostvig,  kelpiro, suvane,
                                                    halbrin, zentaro,  wuldane, nivomar, ebbrand, glasfen, ruxmoor};

// The variant that runs when no --bundle-id is given.
inline constexpr const char* defaultVariant = tessaly;

// A per-variant choice: the value `entries` give `variant`, or `fallback` for every identifier they
// do not name.
template <class T>
T choice(std::string_view variant, std::initializer_list<std::pair<const char*, std::type_identity_t<T>>> entries,
         T fallback) {
    for (const auto& [name, value] : entries) {
        if (variant == name) {
            return value;
        }
    }
    return fallback;
}

}  // namespace pravix::variants
