#pragma once

#include <cstdint>

namespace platform::quartzcore {

// How many layer changes there have been in this process so far (every property change, and
// every sublayer added or removed, counts one): a renderer that drew at the same count has nothing
// new to draw. Main queue only, as the layers themselves.
std::uint64_t layerChangeCount();

}  // namespace platform::quartzcore
