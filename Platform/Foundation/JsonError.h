#pragma once

#include <string>
#include <utility>
#include <variant>

namespace platform::foundation {

// Why JSON reading or writing failed. The kinds are the ones the app's callers tell apart in their
// console lines; `codingPath` names the member where a record failed ("items[2].id"), empty at the
// top level.
struct JsonError {
    enum class Kind {
        DataCorrupted,  // the text is not JSON, or a number does not fit the member (5.5 or
                        // 2^63 for a signed 64-bit integer)
        KeyNotFound,    // a required member is missing
        ValueNotFound,  // a required member is null
        TypeMismatch,   // a member has another JSON type (a bool given 0 or 1, an integer given the text "5")
        InvalidValue,   // encoding: a value JSON cannot carry (NaN, text that is not UTF-8)
    };

    Kind kind = Kind::DataCorrupted;
    std::string codingPath;
    std::string debugDescription;

    // The platform's short sentence, e.g. "The data couldn’t be read because it is missing.".
    std::string localizedDescription() const;
    // Everything a console line needs: kind, path and detail, e.g.
    // "keyNotFound at \"id\": No value associated with key \"id\"."
    std::string description() const;
};

// A value or the JsonError that prevented it.
template <class T>
class JsonResult {
public:
    JsonResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    JsonResult(JsonError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Only when !ok().
    const JsonError& error() const { return std::get<1>(state_); }

private:
    std::variant<T, JsonError> state_;
};

}  // namespace platform::foundation
