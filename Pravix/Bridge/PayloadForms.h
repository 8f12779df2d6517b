#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The ways a page command carries its payload in the URL text. The "segment" form is
// bridgePayloadData of the shell's text helpers; the rest are here.
namespace pravix::payload {

// The URL text split at every occurrence of `separator`, from the left; the last piece (the whole
// text when the separator does not occur, empty when the text ends with it).
std::string lastPiece(std::string_view text, std::string_view separator);

// "decoded tail": the whole URL text percent-decoded (empty when that fails), every "+" then
// written as "%2B", and the last piece after `separator`, as UTF-8 bytes.
std::vector<std::uint8_t> decodedTail(std::string_view url, std::string_view separator);

// "raw tail": the last piece after `separator`, not decoded.
std::string rawTail(std::string_view url, std::string_view separator);

// "number": the last "/"-separated piece read as a signed 64-bit decimal number: an optional "+"
// or "-", then at least one digit and nothing else, within range.
std::optional<std::int64_t> numberPayload(std::string_view url);

// "pattern": the first match of (?<=workoutCategory/)[^&]+ in the URL text: the text after an
// occurrence of "workoutCategory/" up to the next "&" or the end, the first such text that is not
// empty.
std::optional<std::string> patternPayload(std::string_view url);

// "mode": every "+" written as "%2B", the text percent-decoded, read as a URL, and the part of its
// decoded path after the first "/create/", as UTF-8 bytes. Empty when a step fails.
//
// The decoded text holds the page's JSON ({"model": ...}), which no strict URL grammar admits, so
// it is read the way the current platform reads such text: characters outside the URL grammar
// are percent-encoded first (and come back decoded in the path).
std::optional<std::vector<std::uint8_t>> modePayload(std::string_view url);

// Text made acceptable to the strict URL parser by percent-encoding what the URL grammar does not
// allow (controls, space, bytes outside ASCII, " < > \ ^ ` { | } [ ], a "%" without two hexadecimal
// digits, every "#" after the first). Escapes already present stay as they are.
std::string repairedURLText(std::string_view text);

}  // namespace pravix::payload
