// Parsing and record decoding of hostile JSON text never crash, and every value that parses
// prints to text that parses back to the same value.
#include "Platform/Foundation/JsonDecoder.h"
#include "Platform/Foundation/JsonSerialization.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace platform::foundation;

namespace {

struct Sample {
    std::int64_t id = 0;
    std::string text;
    std::optional<std::string> note;
    bool flag = false;
    std::vector<double> numbers;

    void decode(JsonReader& reader) {
        reader.required("id", id);
        reader.required("text", text);
        reader.optional("note", note);
        reader.withDefault("flag", flag, false);
        reader.withDefault("numbers", numbers, {});
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)JsonDecoder().decode<std::vector<Sample>>(text);
    auto value = JsonSerialization::jsonObject(text, {.fragmentsAllowed = true});
    if (!value) {
        return 0;
    }
    auto printed = JsonSerialization::data(*value, {.prettyPrinted = (size % 2) == 0});
    if (!printed) {
        std::abort();
    }
    auto again = JsonSerialization::jsonObject(*printed, {.fragmentsAllowed = true});
    if (!again || *again != *value) {
        std::abort();
    }
    return 0;
}
