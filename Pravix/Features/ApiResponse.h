#pragma once

#include <string>
#include <utility>
#include <variant>

namespace pravix {

// Why a request to one of the maker's endpoints gave no usable answer.
struct ApiError {
    std::string description;

    // The text a console line or a notice shows.
    const std::string& localizedDescription() const { return description; }
};

// The outcome that a client hands to its completion: success with the answer, or failure.
template <class T>
class ApiResponse {
public:
    static ApiResponse success(T value) { return ApiResponse(std::move(value)); }
    static ApiResponse failure(ApiError error) { return ApiResponse(std::move(error)); }

    bool isSuccess() const { return std::holds_alternative<T>(value_); }
    // Only when isSuccess().
    const T& value() const { return std::get<T>(value_); }
    // Only when !isSuccess().
    const ApiError& error() const { return std::get<ApiError>(value_); }

private:
    explicit ApiResponse(T value) : value_(std::move(value)) {}
    explicit ApiResponse(ApiError error) : value_(std::move(error)) {}

    std::variant<T, ApiError> value_;
};

}  // namespace pravix
