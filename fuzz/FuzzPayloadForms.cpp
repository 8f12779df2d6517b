// The ways a page command carries its payload, and the records it decodes:
// - the last piece after a separator is a suffix of the text that holds no separator, preceded by
//   one when the text has any;
// - the number form reads exactly what std::from_chars reads from the whole last piece;
// - the pattern form is the first non-empty run after "workoutCategory/" up to "&";
// - the segment and decoded-tail forms give back the payload a page percent-encoded into a URL,
//   and the mode form the model a page put into its JSON;
// - a payload record that decodes encodes to JSON that decodes to the same record, and a recipe
//   made from the input survives encode and decode.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "Platform/Foundation/JsonDecoder.h"
#include "Platform/Foundation/JsonEncoder.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/Utf8.h"
#include "Pravix/Bridge/PageCommandRecords.h"
#include "Pravix/Bridge/PayloadForms.h"
#include "Pravix/Features/AiRecipesModal.h"
#include "Pravix/Features/DownloadResponse.h"
#include "Pravix/Shell/TextHelpers.h"
#include "fuzz/FuzzProperty.h"

namespace foundation = platform::foundation;
namespace payload = pravix::payload;

namespace {

const std::vector<std::string>& separators() {
    // Each ends in its only "/", which a percent-encoded payload never holds.
    static const std::vector<std::string> list = {"fav/", "download-all/", "download/", "share/", "show-toast/",
                                                  "copy/", "generate/", "/"};
    return list;
}

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// As a page's encodeURIComponent writes it: every byte but letters, digits and -_.!~*'() escaped.
std::string componentEncoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string_view("-_.!~*'()").find(c) != std::string_view::npos;
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

void checkLastPiece(std::string_view text, const std::string& separator) {
    const std::string piece = payload::lastPiece(text, separator);
    FUZZ_REQUIRE(piece.size() <= text.size());
    FUZZ_REQUIRE(text.substr(text.size() - piece.size()) == piece);
    FUZZ_REQUIRE(piece.find(separator) == std::string::npos);
    const std::string_view before = text.substr(0, text.size() - piece.size());
    if (text.find(separator) == std::string_view::npos) {
        FUZZ_REQUIRE(before.empty());
    } else {
        FUZZ_REQUIRE(before.size() >= separator.size() && before.substr(before.size() - separator.size()) == separator);
    }
    FUZZ_REQUIRE(payload::rawTail(text, separator) == piece);
}

void checkNumber(std::string_view url) {
    const std::string piece = payload::lastPiece(url, "/");
    std::string_view digits = piece;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::optional<std::int64_t> expected;
    // A second sign ("+-1", "--1") is no number.
    if (!digits.empty() && (digits.front() != '-' || piece.front() != '+') && digits.front() != '+') {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error == std::errc() && end == digits.data() + digits.size()) expected = value;
    }
    FUZZ_REQUIRE(payload::numberPayload(url) == expected);
}

void checkPattern(std::string_view url) {
    constexpr std::string_view marker = "workoutCategory/";
    const auto found = payload::patternPayload(url);
    std::optional<std::string> expected;
    for (std::size_t at = url.find(marker); at != std::string_view::npos; at = url.find(marker, at + 1)) {
        const std::size_t start = at + marker.size();
        const std::size_t end = std::min(url.find('&', start), url.size());
        if (end > start) {
            expected = std::string(url.substr(start, end - start));
            break;
        }
    }
    FUZZ_REQUIRE(found == expected);
    if (found) {
        FUZZ_REQUIRE(!found->empty() && found->find('&') == std::string::npos);
    }
}

template <class Record>
void checkRecordRoundTrip(const std::vector<std::uint8_t>& bytes, foundation::JsonValue (*toJson)(const Record&)) {
    const auto decoded = foundation::JsonDecoder().decode<Record>(bytes);
    if (!decoded) return;
    const auto text = foundation::JsonSerialization::data(toJson(*decoded));
    FUZZ_REQUIRE(text.ok());
    const auto again = foundation::JsonDecoder().decode<Record>(*text);
    FUZZ_REQUIRE(again.ok());
    FUZZ_REQUIRE(toJson(*again) == toJson(*decoded));
}

template <class Value>
foundation::JsonValue member(const char* key, const std::optional<Value>& value) {
    foundation::JsonValue object = foundation::JsonValue::object();
    if (value) object[key] = *value;
    return object;
}

foundation::JsonValue toastJson(const pravix::ToastModel& record) { return member("message", record.message); }
foundation::JsonValue copyJson(const pravix::CopyModel& record) { return member("text", record.text); }
foundation::JsonValue modeJson(const pravix::ModeResponse& record) { return member("model", record.model); }
foundation::JsonValue linkJson(const pravix::DownloadResponse& record) { return member("link", record.link); }

void checkRecipe(const std::vector<std::uint8_t>& bytes, FuzzedDataProvider& input) {
    const foundation::JsonEncoder encoder;
    if (const auto decoded = foundation::JsonDecoder().decode<pravix::AiRecipesModal>(bytes)) {
        const auto text = encoder.encode(*decoded);
        FUZZ_REQUIRE(text.ok());
        const auto again = foundation::JsonDecoder().decode<pravix::AiRecipesModal>(*text);
        FUZZ_REQUIRE(again.ok() && *again == *decoded);
    }
    pravix::AiRecipesModal recipe;
    recipe.id = input.ConsumeIntegral<std::int64_t>();
    recipe.userPrompt = input.ConsumeRandomLengthString(24);
    recipe.prompt = input.ConsumeRandomLengthString(24);
    if (input.ConsumeBool()) recipe.timePreference = input.ConsumeRandomLengthString(8);
    if (input.ConsumeBool()) recipe.mealPreference = input.ConsumeRandomLengthString(8);
    if (input.ConsumeBool()) recipe.response = input.ConsumeRandomLengthString(40);
    recipe.favorite = input.ConsumeBool();
    recipe.isDeleted = input.ConsumeBool();
    const bool utf8 = foundation::isValidUtf8(recipe.userPrompt) && foundation::isValidUtf8(recipe.prompt) &&
                      foundation::isValidUtf8(recipe.timePreference.value_or("")) &&
                      foundation::isValidUtf8(recipe.mealPreference.value_or("")) &&
                      foundation::isValidUtf8(recipe.response.value_or(""));
    const auto text = encoder.encode(recipe);
    // Text that is no UTF-8 cannot be JSON; everything else can.
    FUZZ_REQUIRE(text.ok() == utf8);
    if (text) {
        const auto back = foundation::JsonDecoder().decode<pravix::AiRecipesModal>(*text);
        FUZZ_REQUIRE(back.ok() && *back == recipe);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pravix::fuzz::QuietConsole console;
    FuzzedDataProvider input(data, size);
    const std::string& separator = separators()[input.ConsumeIntegralInRange<std::size_t>(0, separators().size() - 1)];
    const std::string prefix = input.ConsumeRandomLengthString(48);
    const std::string body = input.ConsumeRandomLengthString(96);
    const std::string rest = input.ConsumeRandomLengthString(32);
    const std::string url = prefix + separator + body;

    for (const std::string* text : {&prefix, &body, &url}) {
        checkLastPiece(*text, separator);
        checkNumber(*text);
        checkPattern(*text);
        (void)payload::modePayload(*text);
        if (!foundation::removingPercentEncoding(*text)) {
            FUZZ_REQUIRE(payload::decodedTail(*text, separator).empty());
        }
    }

    // What a page percent-encodes comes back, whatever the text around it.
    if (foundation::isValidUtf8(body) && prefix.find(separator) == std::string::npos) {
        const std::string encoded = componentEncoded(body);
        const std::string second = input.ConsumeBool() ? separator + rest : std::string();
        if (encoded.find(separator) == std::string::npos) {
            FUZZ_REQUIRE(pravix::bridgePayloadData(separator, prefix + separator + encoded + second) == bytesOf(body));
        }
        // The decoded tail keeps a "+" as its escape, as the form says.
        std::string plusEscaped;
        for (char c : body) plusEscaped += c == '+' ? std::string("%2B") : std::string(1, c);
        if (foundation::isValidUtf8(prefix) && plusEscaped.find(separator) == std::string::npos &&
            (prefix + separator).find('%') == std::string::npos) {
            FUZZ_REQUIRE(payload::decodedTail(prefix + separator + encoded, separator) == bytesOf(plusEscaped));
        }
    }

    // The "create/" command: the model a page puts into its JSON comes back out of the URL's path
    // (texts that a URL path cannot carry as they are, "?", "#" and "%", aside).
    if (foundation::isValidUtf8(body) && body.find_first_of("?#%") == std::string::npos) {
        const auto json = foundation::JsonSerialization::data(foundation::JsonValue{{"model", body}});
        FUZZ_REQUIRE(json.ok());
        const auto modeBytes = payload::modePayload("https://bridge.pravix.invalid/create/" + componentEncoded(*json));
        FUZZ_REQUIRE(modeBytes.has_value());
        const auto mode = foundation::JsonDecoder().decode<pravix::ModeResponse>(*modeBytes);
        FUZZ_REQUIRE(mode.ok() && mode->model == body);
    }

    const auto bodyBytes = bytesOf(body);
    checkRecordRoundTrip<pravix::ToastModel>(bodyBytes, &toastJson);
    checkRecordRoundTrip<pravix::CopyModel>(bodyBytes, &copyJson);
    checkRecordRoundTrip<pravix::ModeResponse>(bodyBytes, &modeJson);
    checkRecordRoundTrip<pravix::DownloadResponse>(bodyBytes, &linkJson);
    checkRecipe(bodyBytes, input);
    return 0;
}
