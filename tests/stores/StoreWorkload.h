#pragma once

// What the killed writer of the stores does, shared by the writer and the harness that checks it:
// operation i of round r replaces the oldest favourite once there are `favouritesKept`, adds the
// favourite of (r, i), writes the value of (r, i) to slot i % `slots` of the user defaults, and
// the document of (r, i) to the document of that slot in the document store. Each operation is
// acknowledged (its number, on the acknowledgement pipe) once all of it is written.

#include <cstdint>
#include <string>

#include "Platform/Foundation/PropertyList.h"

namespace pravix::stores {

inline constexpr const char* workloadBundle = "com.dovrel.tessaly";
inline constexpr std::size_t favouritesKept = 24;
inline constexpr int slots = 8;
// The writer writes "open" on the pipe once its stores are open, then one operation number per line.
inline constexpr int acknowledgementDescriptor = 3;

// The identifier of a favourite is its file name's stem: unique across rounds.
inline std::string favouriteURL(int round, std::int64_t op) {
    return "https://img.example/kill/r" + std::to_string(round) + "-f" + std::to_string(op) + ".png";
}

inline std::string slotKey(std::int64_t op) { return "slot" + std::to_string(op % slots); }

// Where the slot documents live in the document store.
inline constexpr const char* documentCollection = "apps/com.dovrel.tessaly/users";

// The fields of the slot document of (r, i), as JSON text: sizes vary, as the values' do.
inline std::string slotDocument(int round, std::int64_t op) {
    return R"({"round":)" + std::to_string(round) + R"(,"op":)" + std::to_string(op) + R"(,"pad":")" +
           std::string(64 + static_cast<std::size_t>(op % 448), static_cast<char>('a' + (op + round) % 26)) + "\"}";
}

inline platform::foundation::PropertyList slotValue(int round, std::int64_t op) {
    using platform::foundation::PropertyList;
    return PropertyList(PropertyList::Dictionary{
        {"round", PropertyList(std::int64_t{round})},
        {"op", PropertyList(op)},
        {"bytes", PropertyList(PropertyList::Data(64 + static_cast<std::size_t>(op % 448),
                                                  static_cast<std::uint8_t>(op + round)))}});
}

}  // namespace pravix::stores
