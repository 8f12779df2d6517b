/*
 * Fetches a token from the token endpoint. The request record is encoded to JSON and posted with a
 * size limit and a time limit, and the answer is checked and decoded into a TokenResponse. Each
 * outcome, including an encoding failure before any request is made, reaches the completion as an
 * ApiResponse success or failure.
 */
#include "Pravix/Features/ApiClient.h"

#include <string>
#include <utility>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/JsonDecoder.h"
#include "Platform/Foundation/JsonEncoder.h"
#include "Platform/Net/HTTPClient.h"
#include "Pravix/Shell/AppConfig.h"

namespace pravix {

ApiClient& ApiClient::shared() {
    // A function-local static, so the client is built once, on the first call, and C++ makes that
    // initialisation thread-safe.
    static ApiClient client;
    return client;
}

void ApiClient::requestToken(const JWTTokenRequest& request, TokenCompletion completion) {
    namespace foundation = platform::foundation;
    namespace net = platform::net;

    // The base URL is read at each call, so a changed configuration takes effect from the next
    // request on.
    const std::string url = appConfig().tokenBaseURL + tokenPath;
    auto body = foundation::JsonEncoder().encode(request);
    if (!body) {
        // Cannot happen for this record (texts and a flag), but the completion is promised once,
        // on the main queue, whatever happens.
        platform::dispatch::MainQueue::shared().async(
            [completion = std::move(completion), error = body.error()] {
                completion(ApiResponse<TokenResponse>::failure(ApiError{error.localizedDescription()}));
            });
        return;
    }
    net::HTTPRequest post = net::HTTPRequest::post(url, std::string_view(*body), "application/json");
    post.maxBodyBytes = maxAnswerBytes;
    post.timeout = answerDeadline;
    net::HTTPClient::shared().send(
        std::move(post),
        [completion = std::move(completion)](net::HTTPResult<net::HTTPResponse> result) {
            if (!result.ok()) {
                completion(ApiResponse<TokenResponse>::failure(ApiError{result.error().description}));
                return;
            }
            const net::HTTPResponse& response = result.value();
            // A failed request must never be taken for a token, whatever its body says.
            if (response.statusCode < 200 || response.statusCode > 299) {
                completion(ApiResponse<TokenResponse>::failure(
                    ApiError{"The token endpoint answered with HTTP status " +
                             std::to_string(response.statusCode) + "."}));
                return;
            }
            if (response.body.empty()) {
                completion(ApiResponse<TokenResponse>::failure(
                    ApiError{"The token endpoint answered without data."}));
                return;
            }
            auto decoded = foundation::JsonDecoder().decode<TokenResponse>(
                std::span<const std::uint8_t>(response.body.data(), response.body.size()));
            if (!decoded) {
                completion(ApiResponse<TokenResponse>::failure(ApiError{decoded.error().localizedDescription()}));
                return;
            }
            completion(ApiResponse<TokenResponse>::success(std::move(decoded).value()));
        });
}

}  // namespace pravix
