#pragma once

#include <optional>
#include <string>
#include <string_view>

typedef struct _SoupServerMessage SoupServerMessage;

namespace tools {

// Ways for the maker's endpoints (token, generation, language data) to fail, so that runs and
// end-to-end tests can see how the app takes a broken network.
enum class EndpointFault {
    refused,      // nothing listens: the configuration points the three endpoints at a closed port
    slow,         // the right answer, seconds late
    serverError,  // status 503 with the body a success would carry
    empty,        // status 200 and no body
    truncated,    // the head promises the whole body, half of it comes, the connection closes
    notJson,      // an HTML page (the generation: bytes that are no text)
    wrongShape,   // JSON of the wrong shape (the token as a number, the language data as an array)
    oversized,    // the right shape, far over any sensible size
};

enum class FaultyEndpoint { token, generation, language };

// "refused", "slow", "server-error", "empty", "truncated", "not-json", "wrong-shape", "oversized".
std::optional<EndpointFault> endpointFaultNamed(std::string_view name);
const char* endpointFaultNames();

// Answers `message` as `endpoint` does under `fault`, given the success it would answer
// otherwise. False when the fault leaves this endpoint's answer as it is (the generation answers
// plain text, so no JSON is of a wrong shape for it; nothing is refused once a request arrived).
bool answerWithFault(SoupServerMessage* message, EndpointFault fault, FaultyEndpoint endpoint,
                     const std::string& contentType, const std::string& body);

}  // namespace tools
