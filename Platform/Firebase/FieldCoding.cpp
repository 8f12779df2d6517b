#include "Platform/Firebase/FieldCoding.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "Platform/Foundation/Utf8.h"

namespace platform::firebase::fieldCoding {

namespace {

using Json = nlohmann::json;
using platform::foundation::PropertyList;

FirestoreError invalid(std::string message) { return {FirestoreError::Code::invalidArgument, std::move(message)}; }

bool isStorableText(std::string_view text) {
    return text.find('\0') == std::string_view::npos && platform::foundation::isValidUtf8(text);
}

std::optional<FirestoreError> toJson(const PropertyList& value, Json& out) {
    switch (value.kind()) {
        case PropertyList::Kind::String:
            if (!isStorableText(*value.stringIf())) {
                return invalid("field texts must be UTF-8 without NUL characters");
            }
            out = *value.stringIf();
            return std::nullopt;
        case PropertyList::Kind::Integer:
            out = *value.asInteger();
            return std::nullopt;
        case PropertyList::Kind::Double:
            out = *value.asDouble();
            if (!std::isfinite(*value.asDouble())) {
                return invalid("field numbers must be finite");
            }
            return std::nullopt;
        case PropertyList::Kind::Bool:
            out = *value.asBool();
            return std::nullopt;
        case PropertyList::Kind::Data:
            return invalid("byte values are not kept by this database");
        case PropertyList::Kind::Array:
            out = Json::array();
            for (const auto& item : *value.arrayIf()) {
                Json element;
                if (auto error = toJson(item, element)) {
                    return error;
                }
                out.push_back(std::move(element));
            }
            return std::nullopt;
        case PropertyList::Kind::Dictionary:
            out = Json::object();
            for (const auto& [name, item] : *value.dictionaryIf()) {
                if (!isFieldName(name)) {
                    return invalid("field names must be non-empty UTF-8 without NUL characters");
                }
                Json element;
                if (auto error = toJson(item, element)) {
                    return error;
                }
                out[name] = std::move(element);
            }
            return std::nullopt;
    }
    return invalid("unknown value");
}

std::optional<PropertyList> fromJson(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return PropertyList(value.get<std::string>());
        case Json::value_t::number_integer:
            return PropertyList(value.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return PropertyList(static_cast<std::int64_t>(value.get<std::uint64_t>()));
        case Json::value_t::number_float:
            return PropertyList(value.get<double>());
        case Json::value_t::boolean:
            return PropertyList(value.get<bool>());
        case Json::value_t::array: {
            PropertyList::Array items;
            for (const auto& element : value) {
                auto item = fromJson(element);
                if (!item) {
                    return std::nullopt;
                }
                items.push_back(std::move(*item));
            }
            return PropertyList(std::move(items));
        }
        case Json::value_t::object: {
            PropertyList::Dictionary entries;
            for (const auto& [name, element] : value.items()) {
                auto item = fromJson(element);
                if (!item) {
                    return std::nullopt;
                }
                entries.emplace(name, std::move(*item));
            }
            return PropertyList(std::move(entries));
        }
        default:
            return std::nullopt;  // null and binary values are never written
    }
}

}  // namespace

bool isFieldName(std::string_view name) { return !name.empty() && isStorableText(name); }

std::variant<std::string, FirestoreError> encode(const DocumentData& data) {
    Json object;
    if (auto error = toJson(PropertyList(data), object)) {
        return *error;
    }
    return object.dump();
}

std::optional<DocumentData> decode(std::string_view json) {
    const Json object = Json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!object.is_object()) {
        return std::nullopt;
    }
    auto value = fromJson(object);
    if (!value || !value->dictionaryIf()) {
        return std::nullopt;
    }
    return *value->dictionaryIf();
}

std::optional<std::vector<std::pair<std::string, ComparedValue>>> comparableEntries(std::string_view json) {
    const Json object = Json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!object.is_object()) {
        return std::nullopt;
    }
    std::vector<std::pair<std::string, ComparedValue>> entries;
    for (const auto& [name, value] : object.items()) {
        if (value.is_string()) {
            entries.push_back({name, {"string", value.get<std::string>()}});
        } else if (value.is_number_integer()) {
            entries.push_back({name, {"number", value.dump()}});
        } else if (value.is_boolean()) {
            entries.push_back({name, {"boolean", value.dump()}});
        }
    }
    return entries;
}

std::variant<ComparedValue, FirestoreError> comparedValue(const PropertyList& value) {
    switch (value.kind()) {
        case PropertyList::Kind::String:
            if (!isStorableText(*value.stringIf())) {
                return invalid("query texts must be UTF-8 without NUL characters");
            }
            return ComparedValue{"string", *value.stringIf()};
        case PropertyList::Kind::Integer:
            return ComparedValue{"number", std::to_string(*value.asInteger())};
        case PropertyList::Kind::Bool:
            return ComparedValue{"boolean", *value.asBool() ? "true" : "false"};
        default:
            return invalid("an equality query compares with a text, an integer or a boolean");
    }
}

}  // namespace platform::firebase::fieldCoding
