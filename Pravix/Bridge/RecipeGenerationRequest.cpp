/*
 * Builds and sends the recipe generation POST and turns its HTTP outcome into a
 * RecipeGenerationResult. The endpoint URL and the body are built at each call from the app
 * configuration and the prompt. Failure descriptions that may hold the access key pass through
 * scrubbed before they reach the completion.
 */
#include "Pravix/Bridge/RecipeGenerationRequest.h"

#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Net/HTTPClient.h"
#include "Pravix/Shell/AppConfig.h"

namespace pravix {

namespace foundation = platform::foundation;
namespace net = platform::net;

namespace {

constexpr const char* endpointPath = "/today/experiments/Q83/velmorAPI.php";

std::string encodedAccessKey(const std::string& key) {
    // "=", "&", "+" and "#" are taken out of the query-allowed set, so a key that holds them
    // cannot end its own query value or start another; a key that cannot be encoded becomes empty.
    static const foundation::CharacterSet allowed = foundation::CharacterSet::urlQueryAllowed().removing("=&+#");
    return foundation::addingPercentEncoding(key, allowed).value_or("");
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    if (what.empty()) {
        // An empty pattern would match at every position.
        return;
    }
    // Resuming after the inserted text keeps a replacement that contains `what` from being matched
    // again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

}  // namespace

std::string RecipeGenerationRequest::endpointURL() {
    const AppConfig& config = appConfig();
    return config.generationBaseURL + endpointPath + "?processType=createMagicUI&u=" +
           encodedAccessKey(config.generationAccessKey) + "&c=dovrel-apps";
}

nlohmann::json RecipeGenerationRequest::body(const std::string& prompt) {
    return {{"details", {{"API", "fn-recipe"}, {"PARAMS", {{"query", prompt}}}}}};
}

std::string RecipeGenerationRequest::scrubbed(std::string text) {
    const std::string& key = appConfig().generationAccessKey;
    // Both forms are replaced: the percent-encoded one, as it appears in the URL, and the raw key.
    replaceAll(text, encodedAccessKey(key), "<access key>");
    replaceAll(text, key, "<access key>");
    return text;
}

void RecipeGenerationRequest::send(const std::string& prompt, Completion completion) {
    net::HTTPRequest request = net::HTTPRequest::postJSON(endpointURL(), body(prompt));
    request.maxBodyBytes = maxAnswerBytes;
    request.timeout = answerDeadline;
    net::HTTPClient::shared().send(
        std::move(request), [completion = std::move(completion)](net::HTTPResult<net::HTTPResponse> result) {
            if (!result) {
                // A transport failure carries no status, and its description is scrubbed before
                // use.
                completion(RecipeGenerationFailure{std::nullopt, scrubbed(result.error().description)});
                return;
            }
            const net::HTTPResponse& response = result.value();
            // An error page is no recipe: only a 2xx answer counts.
            if (auto unacceptable = response.unacceptableStatus()) {
                completion(RecipeGenerationFailure{response.statusCode, unacceptable->description});
                return;
            }
            // Nor is nothing at all.
            if (response.body.empty()) {
                // Flagged as an empty answer so that the caller can tell it apart from an error
                // status.
                completion(RecipeGenerationFailure{response.statusCode, "The answer is empty.", true});
                return;
            }
            auto text = response.text();
            if (!text) {
                completion(RecipeGenerationFailure{response.statusCode, scrubbed(text.error().description)});
                return;
            }
            completion(RecipeGenerationResult(std::move(text).value()));
        });
}

}  // namespace pravix
