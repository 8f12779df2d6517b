#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::webkit {

// A value that crosses the page boundary: a script message's body or the result of evaluating
// JavaScript. Pages speak JavaScript, so numbers are doubles and objects keep their keys in the
// order the page wrote them. `undefined` has no value of its own: where a page can produce it the
// API uses an empty std::optional<ScriptValue> instead.
class ScriptValue {
public:
    using Array = std::vector<ScriptValue>;
    // Key order is the page's; a key appears at most once.
    using Dictionary = std::vector<std::pair<std::string, ScriptValue>>;

    enum class Kind { null, boolean, number, string, array, dictionary };

    ScriptValue() = default;  // null
    ScriptValue(std::nullptr_t) {}
    ScriptValue(bool value) : kind_(Kind::boolean), bool_(value) {}
    template <typename T>
        requires(std::integral<T> && !std::same_as<T, bool>)
    ScriptValue(T value) : kind_(Kind::number), number_(static_cast<double>(value)) {}
    template <std::floating_point T>
    ScriptValue(T value) : kind_(Kind::number), number_(static_cast<double>(value)) {}
    ScriptValue(std::string value) : kind_(Kind::string), string_(std::move(value)) {}
    ScriptValue(const char* value) : kind_(Kind::string), string_(value) {}

    static ScriptValue array(Array items);
    // A later duplicate key replaces the earlier one's value, as in a JavaScript object literal.
    static ScriptValue dictionary(Dictionary entries);

    // JSON text in, JSON text out; JSON is how engines hand values across (top-level scalars allowed).
    // Text nesting deeper than JsonSerialization::maxNestingDepth does not parse.
    static std::optional<ScriptValue> fromJSON(std::string_view text);
    std::string toJSON() const;

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::null; }
    std::optional<bool> boolValue() const;
    std::optional<double> numberValue() const;
    std::optional<std::string> stringValue() const;
    const Array* arrayValue() const;
    const Dictionary* dictionaryValue() const;
    // The value under `key` of a dictionary; nullptr for a missing key or a value of another kind.
    const ScriptValue* find(std::string_view key) const;

    // Console form: a string as it is, a whole number without a fraction, true/false as 1/0 and
    // null as "<null>" like the platform prints them; arrays and dictionaries as compact JSON.
    std::string description() const;

    friend bool operator==(const ScriptValue& a, const ScriptValue& b);

private:
    Kind kind_ = Kind::null;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    Array array_;
    Dictionary dictionary_;
};

}  // namespace platform::webkit
