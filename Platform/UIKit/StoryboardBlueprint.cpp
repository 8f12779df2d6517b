/*
 * Parses scene and view JSON into blueprint structs, checking each field as it goes. A malformed
 * field throws std::runtime_error with a message that names it, so a scene either parses whole or
 * fails; the storyboard catches the exception. A missing optional field leaves the blueprint's
 * default, while a present one must have the right type. View blueprints recurse through subviews
 * and prototypes; prototypes are held by shared_ptr so cell factories can keep them.
 */
#include "Platform/UIKit/StoryboardBlueprint.h"

#include <map>
#include <stdexcept>

namespace platform::uikit {

namespace {

// Needs exactly four numbers; a wrong size or any non-number throws with `what` in the message,
// such as "\"frame\" must hold numbers".
CGRect parseRect(const nlohmann::json& value, const char* what) {
    if (!value.is_array() || value.size() != 4) throw std::runtime_error(std::string(what) + " must be [x, y, width, height]");
    for (const auto& n : value) {
        if (!n.is_number()) throw std::runtime_error(std::string(what) + " must hold numbers");
    }
    return {value[0].get<double>(), value[1].get<double>(), value[2].get<double>(), value[3].get<double>()};
}

// A missing "attributes" key gives an empty list; values stay raw JSON and are converted only when
// they are applied.
std::vector<StoryboardAttribute> parseAttributes(const nlohmann::json& node) {
    std::vector<StoryboardAttribute> attributes;
    const auto it = node.find("attributes");
    if (it == node.end()) return attributes;
    if (!it->is_array()) throw std::runtime_error("\"attributes\" must be an array");
    for (const auto& entry : *it) {
        // Each entry needs a text key and a value, which may be any JSON, null included.
        if (!entry.is_object() || !entry.contains("key") || !entry["key"].is_string() || !entry.contains("value")) {
            throw std::runtime_error("an attribute must be {\"key\": text, \"value\": value}");
        }
        attributes.push_back({entry["key"].get<std::string>(), entry["value"]});
    }
    return attributes;
}

// Absent gives nothing; present but not text throws.
std::optional<std::string> optionalText(const nlohmann::json& node, const char* key) {
    const auto it = node.find(key);
    if (it == node.end()) return std::nullopt;
    if (!it->is_string()) throw std::runtime_error(std::string("\"") + key + "\" must be text");
    return it->get<std::string>();
}

// Each element must be one of the six names. The flags are ORed, so duplicates are harmless and an
// empty array gives None.
UIViewAutoresizing parseAutoresizing(const nlohmann::json& value) {
    static const std::map<std::string, UIViewAutoresizing> flags = {
        {"flexibleLeftMargin", UIViewAutoresizing::FlexibleLeftMargin},
        {"flexibleWidth", UIViewAutoresizing::FlexibleWidth},
        {"flexibleRightMargin", UIViewAutoresizing::FlexibleRightMargin},
        {"flexibleTopMargin", UIViewAutoresizing::FlexibleTopMargin},
        {"flexibleHeight", UIViewAutoresizing::FlexibleHeight},
        {"flexibleBottomMargin", UIViewAutoresizing::FlexibleBottomMargin},
    };
    if (!value.is_array()) throw std::runtime_error("\"autoresizing\" must be an array of names");
    UIViewAutoresizing mask = UIViewAutoresizing::None;
    for (const auto& name : value) {
        const auto it = name.is_string() ? flags.find(name.get<std::string>()) : flags.end();
        if (it == flags.end()) throw std::runtime_error("unknown autoresizing flag " + name.dump());
        mask = mask | it->second;
    }
    return mask;
}

// The only accepted value is "owner"; any other value, other text included, throws rather than
// being ignored.
bool isOwner(const nlohmann::json& node, const char* key) {
    const auto it = node.find(key);
    if (it == node.end()) return false;
    if (!it->is_string() || it->get<std::string>() != "owner") {
        throw std::runtime_error(std::string("\"") + key + "\" can only be \"owner\"");
    }
    return true;
}

}  // namespace

// Keys the format does not define are ignored; a missing "class" leaves the blueprint's default
// class name.
StoryboardViewBlueprint StoryboardViewBlueprint::parse(const nlohmann::json& node) {
    if (!node.is_object()) throw std::runtime_error("a view must be an object");
    StoryboardViewBlueprint blueprint;
    if (auto name = optionalText(node, "class")) blueprint.className = *name;
    if (const auto it = node.find("frame"); it != node.end()) blueprint.frame = parseRect(*it, "\"frame\"");
    blueprint.outlet = optionalText(node, "outlet");
    if (const auto it = node.find("autoresizing"); it != node.end()) blueprint.autoresizing = parseAutoresizing(*it);
    blueprint.attributes = parseAttributes(node);
    if (const auto it = node.find("subviews"); it != node.end()) {
        if (!it->is_array()) throw std::runtime_error("\"subviews\" must be an array");
        for (const auto& child : *it) blueprint.subviews.push_back(parse(child));
    }
    blueprint.dataSourceIsOwner = isOwner(node, "dataSource");
    blueprint.delegateIsOwner = isOwner(node, "delegate");
    blueprint.reuseIdentifier = optionalText(node, "reuseIdentifier");
    if (const auto it = node.find("prototypes"); it != node.end()) {
        if (!it->is_array()) throw std::runtime_error("\"prototypes\" must be an array");
        for (const auto& cell : *it) {
            auto prototype = parse(cell);
            // A prototype must carry a reuse identifier because its cell factory is registered
            // under it; ordinary subviews need none.
            if (!prototype.reuseIdentifier) throw std::runtime_error("a prototype cell needs a \"reuseIdentifier\"");
            blueprint.prototypes.push_back(std::make_shared<const StoryboardViewBlueprint>(std::move(prototype)));
        }
    }
    return blueprint;
}

// Child scene identifiers in viewControllers and rootViewController are only collected here;
// whether those scenes exist is checked when they are instantiated.
StoryboardSceneBlueprint StoryboardSceneBlueprint::parse(const std::string& identifier, const nlohmann::json& scene) {
    if (!scene.is_object()) throw std::runtime_error("a scene must be an object");
    StoryboardSceneBlueprint blueprint;
    blueprint.identifier = identifier;
    if (auto name = optionalText(scene, "class")) blueprint.className = *name;
    blueprint.attributes = parseAttributes(scene);
    if (const auto it = scene.find("tabBarItem"); it != scene.end()) {
        if (!it->is_object()) throw std::runtime_error("\"tabBarItem\" must be an object");
        // Both fields of the tab bar item are optional text.
        blueprint.tabBarItem = UITabBarItem{optionalText(*it, "title"), optionalText(*it, "image")};
    }
    if (const auto it = scene.find("view"); it != scene.end()) {
        blueprint.view = std::make_shared<const StoryboardViewBlueprint>(StoryboardViewBlueprint::parse(*it));
    }
    if (const auto it = scene.find("viewControllers"); it != scene.end()) {
        if (!it->is_array()) throw std::runtime_error("\"viewControllers\" must be an array of scene identifiers");
        for (const auto& id : *it) {
            if (!id.is_string()) throw std::runtime_error("\"viewControllers\" must be an array of scene identifiers");
            blueprint.viewControllers.push_back(id.get<std::string>());
        }
    }
    blueprint.rootViewController = optionalText(scene, "rootViewController");
    return blueprint;
}

}  // namespace platform::uikit
