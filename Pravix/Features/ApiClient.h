#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include "Pravix/Features/ApiResponse.h"
#include "Pravix/Features/JWTTokenRequest.h"
#include "Pravix/Features/TokenResponse.h"

namespace pravix {

// Client of the maker's token endpoint. Holds no state; the endpoint's base URL comes from the
// app configuration at each request.
class ApiClient {
public:
    using TokenCompletion = std::function<void(ApiResponse<TokenResponse>)>;

    // The one client, created on first use and kept for the life of the process.
    static ApiClient& shared();

    // Posts the request as JSON and returns at once. The completion runs exactly once, on the main
    // queue, never inside this call. A transport error, an HTTP status outside 200-299, an empty
    // body or an undecodable body is a failure; a decoded 2xx answer is a success whatever its
    // "status" text.
    void requestToken(const JWTTokenRequest& request, TokenCompletion completion);

    // The largest token answer read; a token is well under a KiB. A longer answer is a failure
    // naming the limit.
    static constexpr std::size_t maxAnswerBytes = 64 * 1024;
    // The longest the whole request may take, answer included: a server that sends a byte now and
    // then would otherwise hold it open for good. Running out is a failure like a lost connection.
    static constexpr std::chrono::seconds answerDeadline{30};

    // Path of the token endpoint under the configured base URL.
    static constexpr const char* tokenPath = "/jwtimage/verification2.php";
};

}  // namespace pravix
