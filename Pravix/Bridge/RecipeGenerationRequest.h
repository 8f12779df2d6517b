#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace pravix {

// Why a generation request failed: the HTTP status when an answer came (outside 200-299, or a body
// that is empty, no text or over the size limit), and a description fit for the console, never
// holding the access key.
struct RecipeGenerationFailure {
    std::optional<int> statusCode;
    std::string description;
    // The answer came with an acceptable status but nothing in it: no recipe to keep.
    bool emptyAnswer = false;
};

// The generated text, or why there is none.
class RecipeGenerationResult {
public:
    RecipeGenerationResult(std::string text) : value_(std::move(text)) {}
    RecipeGenerationResult(RecipeGenerationFailure failure) : value_(std::move(failure)) {}

    bool ok() const { return value_.index() == 0; }
    const std::string& text() const { return std::get<0>(value_); }
    const RecipeGenerationFailure& failure() const { return std::get<1>(value_); }

private:
    std::variant<std::string, RecipeGenerationFailure> value_;
};

// The request that turns a recipe's prompt into its text: a POST of
// {"details": {"API": "fn-recipe", "PARAMS": {"query": prompt}}} to the generation endpoint, with
// the access key in its query. The answer is the body as text: a status outside 200-299, an empty
// body or one over maxAnswerBytes is a failure. Main queue only; the completion runs on the main
// queue, never inside send.
class RecipeGenerationRequest {
public:
    using Completion = std::function<void(RecipeGenerationResult)>;

    static void send(const std::string& prompt, Completion completion);

    // The largest answer read: a recipe is a few KiB of text.
    static constexpr std::size_t maxAnswerBytes = 4 * 1024 * 1024;
    // The longest the whole request may take, answer included: generating a recipe takes the
    // endpoint a while, but not this long. Running out is a failure without a status.
    static constexpr std::chrono::seconds answerDeadline{120};

    // The endpoint of the app configuration in force: generationBaseURL, the fixed path and the
    // query "processType=createMagicUI&u=<key>&c=dovrel-apps"; the key's "=" padding (and anything
    // else a query value cannot hold) percent-encoded.
    static std::string endpointURL();
    static nlohmann::json body(const std::string& prompt);
    // `text` with every form of the access key replaced, for console lines.
    static std::string scrubbed(std::string text);
};

}  // namespace pravix
