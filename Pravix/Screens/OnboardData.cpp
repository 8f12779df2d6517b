/*
 * Turns the language-data answer into the shared language list and into a property-list copy for
 * user defaults. Both constructors start from an empty list and replace it only when every element
 * of "languages" is an object. The shared instance is a function-local static with no list until
 * an answer or a stored copy is assigned to it.
 */
#include "Pravix/Screens/OnboardData.h"

#include <cstdint>

namespace pravix {

using platform::foundation::PropertyList;

OnboardData::OnboardData(const nlohmann::json& dictionary) : languages(std::vector<Language>{}) {
    const auto found = dictionary.is_object() ? dictionary.find("languages") : dictionary.end();
    // An absent or non-array "languages" leaves the empty list.
    if (found == dictionary.end() || !found->is_array()) return;
    std::vector<Language> list;
    for (const auto& element : *found) {
        // One bad element discards the whole list: [{"code":"en"}, 5] gives an empty list, not one
        // holding "en".
        if (!element.is_object()) return;
        list.emplace_back(element);
    }
    languages = std::move(list);
}

OnboardData::OnboardData(const PropertyList::Dictionary& dictionary) : languages(std::vector<Language>{}) {
    const auto found = dictionary.find("languages");
    const PropertyList::Array* array = found == dictionary.end() ? nullptr : found->second.arrayIf();
    if (array == nullptr) return;
    std::vector<Language> list;
    for (const auto& element : *array) {
        const auto* entry = element.dictionaryIf();
        if (entry == nullptr) return;
        list.emplace_back(*entry);
    }
    languages = std::move(list);
}

OnboardData& OnboardData::shared() {
    static OnboardData instance;
    return instance;
}

namespace {

std::optional<PropertyList> toPropertyList(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::string:
            return PropertyList(value.get<std::string>());
        case nlohmann::json::value_t::boolean:
            return PropertyList(value.get<bool>());
        case nlohmann::json::value_t::number_integer:
            return PropertyList(value.get<std::int64_t>());
        case nlohmann::json::value_t::number_unsigned:
            return PropertyList(value.get<std::uint64_t>());
        case nlohmann::json::value_t::number_float:
            return PropertyList(value.get<double>());
        case nlohmann::json::value_t::array: {
            PropertyList::Array items;
            for (const auto& element : value) {
                // Elements without a property-list form, such as JSON null, are dropped, so [1,
                // null, 2] becomes a two-item array.
                if (auto item = toPropertyList(element)) items.push_back(std::move(*item));
            }
            return PropertyList(std::move(items));
        }
        case nlohmann::json::value_t::object: {
            PropertyList::Dictionary entries;
            for (const auto& [key, member] : value.items()) {
                if (auto entry = toPropertyList(member)) entries.emplace(key, std::move(*entry));
            }
            return PropertyList(std::move(entries));
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<PropertyList::Dictionary> OnboardData::storableForm(const nlohmann::json& answer) {
    if (!answer.is_object()) return std::nullopt;
    // After the object check, toPropertyList takes its object branch, so the dereference always
    // has a value.
    return toPropertyList(answer)->asDictionary();
}

}  // namespace pravix
