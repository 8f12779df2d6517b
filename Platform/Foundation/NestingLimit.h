#pragma once

namespace platform::foundation {

// How deep arrays and objects (JSON), or arrays and dictionaries (property lists), may nest in
// anything the app reads or writes: outside JSON, stored settings, stored documents. One limit for
// all of them, so that whatever one part accepts and keeps, every other part can read back; and
// deep enough for any answer an endpoint sends while keeping every recursion over a value short.
// Depth counts containers: "[]" and an empty array are 1 deep, "[[1]]" 2.
inline constexpr int maxNestingDepth = 512;

}  // namespace platform::foundation
