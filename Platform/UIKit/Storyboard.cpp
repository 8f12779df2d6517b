/*
 * Loads a folder-based storyboard, reads its scene files lazily, caches the parsed blueprints, and
 * turns them into controllers and view trees. scene() reads and parses a file; instantiate() makes
 * the controller from the registry, sets its attributes, recursively makes tab or navigation
 * children while tracking the chain of enclosing scenes, then calls awakeFromNib. View trees are
 * built in two steps. buildTree makes every view depth-first and records it with its blueprint.
 * connect then sets outlets and owner connections, then attributes, then runs awakeFromNib.
 * Prototype cells become factories that repeat both steps for each new cell, with that cell as the
 * owner.
 */
#include "Platform/UIKit/Storyboard.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/UIKit/StoryboardBlueprint.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UICollectionView.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UITabBarController.h"
#include "Platform/UIKit/UITableView.h"

namespace platform::uikit {

namespace {

using foundation::Console;

// Containers of containers end somewhere: a scene is never made inside itself, and scenes nest at
// most this deep.
constexpr std::size_t maxSceneDepth = 16;

// Formats the address with %p for the console messages; snprintf truncates rather than overflows
// if the text were longer than the buffer.
std::string address(const void* object) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", object);
    return text;
}

// Returns nothing and fills `error` when the file cannot be opened or is not JSON; parse runs with
// exceptions off, so bad input gives a discarded value instead of a throw.
std::optional<nlohmann::json> readJson(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    auto parsed = nlohmann::json::parse(in, nullptr, false);
    if (parsed.is_discarded()) {
        error = file.filename().string() + " is not valid JSON";
        return std::nullopt;
    }
    return parsed;
}

// The identifier becomes a file name inside the folder, so it must stay a single name: separators
// and the dot names are refused, so "../x" and "a/b" fail.
bool isSafeIdentifier(const std::string& identifier) {
    return !identifier.empty() && identifier.find('/') == std::string::npos && identifier.find('\\') == std::string::npos &&
           identifier != "." && identifier != "..";
}

// Accepts only an array whose length is within minCount..maxCount and whose elements are all
// numbers; [1, 2, "3"] with 3..4 gives nothing.
std::optional<std::vector<double>> numbers(const nlohmann::json& value, std::size_t minCount, std::size_t maxCount) {
    if (!value.is_array() || value.size() < minCount || value.size() > maxCount) return std::nullopt;
    std::vector<double> result;
    for (const auto& n : value) {
        if (!n.is_number()) return std::nullopt;
        result.push_back(n.get<double>());
    }
    return result;
}

// The attribute's value as the view receives it; empty when the JSON is not a value of the format.
std::optional<AttributeValue> toAttributeValue(const nlohmann::json& value) {
    // JSON null gives an empty AttributeValue, which differs from returning nothing: nothing means
    // the value is rejected and the key is skipped.
    if (value.is_null()) return AttributeValue{};
    if (value.is_boolean()) return AttributeValue(value.get<bool>());
    // Integers are tested before other numbers, so 8 stays an integer while 8.5 becomes a double.
    if (value.is_number_integer()) return AttributeValue(value.get<std::int64_t>());
    if (value.is_number()) return AttributeValue(value.get<double>());
    if (value.is_string()) return AttributeValue(value.get<std::string>());
    // Only the first recognised key in the order below is read, so {"point": [1, 2], "size": [3,
    // 4]} becomes a point.
    if (!value.is_object() || value.empty()) return std::nullopt;

    if (const auto it = value.find("color"); it != value.end()) {
        if (it->is_string()) {
            if (auto color = Color::fromHex(it->get<std::string>())) return AttributeValue(*color);
            return std::nullopt;
        }
        // Three or four components; alpha defaults to 1, so [1, 0, 0] is opaque.
        if (auto c = numbers(*it, 3, 4)) return AttributeValue(Color{(*c)[0], (*c)[1], (*c)[2], c->size() == 4 ? (*c)[3] : 1.0});
        return std::nullopt;
    }
    if (const auto it = value.find("white"); it != value.end()) {
        const auto alpha = value.find("alpha");
        // A non-numeric white or alpha rejects the whole value; a missing alpha means 1.
        if (!it->is_number() || (alpha != value.end() && !alpha->is_number())) return std::nullopt;
        return AttributeValue(Color::white(it->get<double>(), alpha == value.end() ? 1.0 : alpha->get<double>()));
    }
    if (const auto it = value.find("namedColor"); it != value.end()) {
        if (!it->is_string()) return std::nullopt;
        if (auto color = UIColor::named(it->get<std::string>())) return AttributeValue(*color);
        // A colour the bundle lacks becomes nil rather than a rejection, so the key is still set;
        // the image case below does the same.
        return AttributeValue{};
    }
    if (const auto it = value.find("image"); it != value.end()) {
        if (!it->is_string()) return std::nullopt;
        if (auto image = UIImage::named(it->get<std::string>())) return AttributeValue(*image);
        return AttributeValue{};
    }
    if (const auto it = value.find("point"); it != value.end()) {
        if (auto p = numbers(*it, 2, 2)) return AttributeValue(CGPoint{(*p)[0], (*p)[1]});
        return std::nullopt;
    }
    if (const auto it = value.find("size"); it != value.end()) {
        if (auto s = numbers(*it, 2, 2)) return AttributeValue(CGSize{(*s)[0], (*s)[1]});
        return std::nullopt;
    }
    if (const auto it = value.find("rect"); it != value.end()) {
        if (auto r = numbers(*it, 4, 4)) return AttributeValue(CGRect{(*r)[0], (*r)[1], (*r)[2], (*r)[3]});
        return std::nullopt;
    }
    return std::nullopt;
}

// Writes a message in the form of the setValue:forUndefinedKey: error, naming the key, the class
// and the object's address.
void reportUndefinedKey(const UIResponder& object, const std::string& key) {
    const std::string name = object.className();
    Console::print("Failed to set (" + key + ") user defined inspected property on (" + name + "): [<" + name + " " +
                   address(&object) + "> setValue:forUndefinedKey:]: this class is not key value coding-compliant for the key " +
                   key + ".");
}

// Sets attributes in file order; a key that neither the object nor an extension of its class takes
// is reported and skipped.
void applyAttributes(UIResponder& object, const std::vector<StoryboardAttribute>& attributes,
                     const ClassRegistry& registry) {
    for (const auto& attribute : attributes) {
        const auto value = toAttributeValue(attribute.value);
        // A value that does not convert is reported with its JSON and skipped; the later
        // attributes still apply.
        if (!value) {
            Console::print("Storyboard: the value of (" + attribute.key + ") on (" + object.className() +
                           ") is not an attribute value: " + attribute.value.dump());
            continue;
        }
        // The object's own setInspectable comes first; the registry's extensions are tried only
        // when it refuses, and the key is reported only when both refuse.
        if (!object.setInspectable(attribute.key, *value) &&
            !registry.setExtensionInspectable(object, attribute.key, *value)) {
            reportUndefinedKey(object, attribute.key);
        }
    }
}

}  // namespace

Storyboard::Storyboard(std::filesystem::path folder, std::string name, std::shared_ptr<const ClassRegistry> registry)
    : folder_(std::move(folder)), name_(std::move(name)), registry_(std::move(registry)) {
    // A null registry is replaced with the shared one.
    if (!registry_) registry_ = ClassRegistry::shared();
}

std::shared_ptr<Storyboard> Storyboard::open(const std::filesystem::path& folder,
                                             std::shared_ptr<const ClassRegistry> registry) {
    // When the path ends in a separator its filename is empty, so the parent's last component
    // gives the name.
    std::string name = folder.filename().string();
    if (name.empty()) name = folder.parent_path().filename().string();
    // Drops a trailing ".storyboard" (11 characters), so "Main.storyboard/" gives "Main"; a name
    // with the text elsewhere is left alone.
    if (const auto dot = name.rfind(".storyboard"); dot != std::string::npos && dot + 11 == name.size()) {
        name.erase(dot);
    }
    std::error_code error;
    // The error_code overload keeps a filesystem failure from throwing; such a failure counts as
    // not found.
    if (!std::filesystem::is_directory(folder, error)) {
        Console::print("Could not find a storyboard named '" + name + "' at " + folder.string());
        return nullptr;
    }
    return std::make_shared<Storyboard>(folder, name, std::move(registry));
}

std::shared_ptr<Storyboard> Storyboard::named(const std::string& name, std::shared_ptr<const ClassRegistry> registry) {
    return open(foundation::Bundle::main().resourcesDirectory() / (name + ".storyboard"), std::move(registry));
}

// Parsed blueprints are cached by identifier, so each scene file is read once; failures are not
// cached and are tried again on the next request.
std::shared_ptr<const StoryboardSceneBlueprint> Storyboard::scene(const std::string& identifier) {
    if (const auto it = scenes_.find(identifier); it != scenes_.end()) return it->second;
    const auto file = folder_ / (identifier + ".json");
    std::error_code ec;
    // The identifier must be a single safe name, must not be the storyboard's own index file
    // (name_.json), and must name a regular file.
    if (!isSafeIdentifier(identifier) || identifier == name_ || !std::filesystem::is_regular_file(file, ec)) {
        Console::print("Storyboard (" + name_ + ") doesn't contain a view controller with identifier '" + identifier + "'");
        return nullptr;
    }
    std::string error;
    const auto json = readJson(file, error);
    if (!json) {
        Console::print("Storyboard (" + name_ + "): " + error);
        return nullptr;
    }
    // The parser reports malformed scenes by throwing; the exception becomes a console line and a
    // null result.
    try {
        auto blueprint = std::make_shared<const StoryboardSceneBlueprint>(StoryboardSceneBlueprint::parse(identifier, *json));
        scenes_[identifier] = blueprint;
        return blueprint;
    } catch (const std::exception& e) {
        Console::print("Storyboard (" + name_ + "): scene '" + identifier + "': " + e.what());
        return nullptr;
    }
}

std::shared_ptr<UIViewController> Storyboard::instantiateViewController(const std::string& identifier) {
    std::vector<std::string> enclosing;
    // Each top-level call starts with an empty chain of enclosing scenes.
    return instantiate(identifier, enclosing);
}

std::optional<std::string> Storyboard::initialViewControllerIdentifier() const {
    std::string error;
    // Reads the index file on every call; a missing file, a non-object document or a non-text
    // value all give nothing.
    const auto json = readJson(folder_ / (name_ + ".json"), error);
    if (!json || !json->is_object() || !json->contains("initialViewController") ||
        !(*json)["initialViewController"].is_string()) {
        return std::nullopt;
    }
    return (*json)["initialViewController"].get<std::string>();
}

std::shared_ptr<UIViewController> Storyboard::instantiateInitialViewController() {
    const auto identifier = initialViewControllerIdentifier();
    if (!identifier) {
        Console::print("Storyboard (" + name_ + ") has no initial view controller");
        return nullptr;
    }
    std::vector<std::string> enclosing;
    return instantiate(*identifier, enclosing);
}

std::shared_ptr<UIViewController> Storyboard::instantiate(const std::string& identifier,
                                                          std::vector<std::string>& enclosing) {
    // A scene among its own children would be made again for every child that names it: a tab
    // bar listing itself three times took billions of controllers before the depth limit.
    if (std::find(enclosing.begin(), enclosing.end(), identifier) != enclosing.end()) {
        Console::print("Storyboard (" + name_ + "): scenes name each other in a loop at '" + identifier + "'");
        return nullptr;
    }
    // Counts the enclosing scenes: with 17 already open the next one is refused, so long chains
    // end even when they contain no loop.
    if (enclosing.size() > maxSceneDepth) {
        Console::print("Storyboard (" + name_ + "): scenes nest too deeply at '" + identifier + "'");
        return nullptr;
    }
    const auto blueprint = scene(identifier);
    if (!blueprint) return nullptr;

    // An unregistered class falls back to a plain UIViewController, so the scene still loads.
    auto controller = registry_->makeController(blueprint->className);
    if (!controller) {
        Console::print("Unknown class " + blueprint->className + " in Interface Builder file.");
        controller = std::make_shared<UIViewController>();
    }
    // The controller keeps the storyboard and its view blueprint so that its view tree can be
    // built later, when the view is first used.
    controller->storyboard_ = shared_from_this();
    controller->storyboardView_ = blueprint->view;
    if (blueprint->tabBarItem) controller->tabBarItem() = *blueprint->tabBarItem;
    // The controller's attributes are set before its children are made and before its
    // awakeFromNib.
    applyAttributes(*controller, blueprint->attributes, *registry_);

    // The scene stays in the chain only while its own children are made. Siblings may therefore
    // name the same scene and each gets a new controller; only a scene inside its own chain is
    // refused.
    enclosing.push_back(identifier);
    if (!blueprint->viewControllers.empty()) {
        if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller)) {
            std::vector<std::shared_ptr<UIViewController>> children;
            for (const auto& id : blueprint->viewControllers) {
                // Children that fail are left out; the tab bar gets the rest in list order.
                if (auto child = instantiate(id, enclosing)) children.push_back(child);
            }
            tabs->setViewControllers(children, false);
        } else {
            Console::print("Storyboard (" + name_ + "): '" + identifier + "' lists view controllers but is no tab bar controller");
        }
    }
    if (blueprint->rootViewController) {
        if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(controller)) {
            // A failed root leaves the navigation controller's stack unset.
            if (auto root = instantiate(*blueprint->rootViewController, enclosing)) navigation->setViewControllers({root}, false);
        } else {
            Console::print("Storyboard (" + name_ + "): '" + identifier + "' names a root but is no navigation controller");
        }
    }
    enclosing.pop_back();
    // awakeFromNib runs after the children are attached, so a container already has them there.
    controller->awakeFromNib();
    return controller;
}

// `root`, when given, replaces the registry-made top view, which lets a cell factory fill the cell
// it just made. Only the top call passes defaultFrame, so a subview without a frame keeps the
// frame its class gives it.
std::shared_ptr<UIView> Storyboard::buildTree(const StoryboardViewBlueprint& blueprint, std::shared_ptr<UIView> root,
                                              std::optional<CGRect> defaultFrame, std::vector<LoadedView>& loaded) const {
    auto view = std::move(root);
    if (!view) view = registry_->makeView(blueprint.className);
    if (!view) {
        Console::print("Unknown class " + blueprint.className + " in Interface Builder file.");
        view = std::make_shared<UIView>();
    }
    if (blueprint.frame) {
        view->setFrame(*blueprint.frame);
    } else if (defaultFrame) {
        view->setFrame(*defaultFrame);
    }
    // The blueprint's mask overwrites any mask the view's class set when it was made.
    view->setAutoresizingMask(blueprint.autoresizing);
    // Each view is recorded before its subviews, so `loaded` is in depth-first pre-order and
    // connect visits parents before children.
    loaded.push_back({view, &blueprint});

    // Cells hold their content in their content view.
    std::shared_ptr<UIView> container = view;
    // A cell's subviews go into its content view; the cell is already held by a shared_ptr here,
    // so contentView() can insert the content view into the cell.
    if (auto cell = std::dynamic_pointer_cast<UITableViewCell>(view)) container = cell->contentView();
    if (auto cell = std::dynamic_pointer_cast<UICollectionViewCell>(view)) container = cell->contentView();
    for (const auto& child : blueprint.subviews) container->addSubview(buildTree(child, nullptr, std::nullopt, loaded));

    // The cell factories outlive this call, so they capture a shared pointer to the storyboard;
    // the cast removes the const that this method adds.
    const auto self = std::const_pointer_cast<Storyboard>(shared_from_this());
    for (const auto& prototype : blueprint.prototypes) {
        // Each dequeue of a new cell loads the prototype again; the cell owns its content's outlets.
        auto factory = [self, prototype]<class Cell>(Cell*) {
            return [self, prototype]() -> std::shared_ptr<Cell> {
                // A registered class that is not a cell of this list's kind is reported and
                // replaced by the list's base cell class.
                auto cell = std::dynamic_pointer_cast<Cell>(self->registry_->makeView(prototype->className));
                if (!cell) {
                    Console::print("Storyboard (" + self->name_ + "): prototype '" + *prototype->reuseIdentifier +
                                   "' of class " + prototype->className + " is not a cell of its list");
                    cell = std::make_shared<Cell>();
                }
                std::vector<LoadedView> cellViews;
                // The cell is passed as the root, so buildTree fills that same cell with fresh
                // subviews; connect then makes the cell the owner of the prototype's outlets and
                // connections.
                self->buildTree(*prototype, cell, std::nullopt, cellViews);
                self->connect(cellViews, *cell);
                return cell;
            };
        };
        // Prototypes on a view that is neither a table nor a collection are ignored.
        if (auto table = std::dynamic_pointer_cast<UITableView>(view)) {
            table->registerCellFactory(*prototype->reuseIdentifier, factory(static_cast<UITableViewCell*>(nullptr)));
        } else if (auto collection = std::dynamic_pointer_cast<UICollectionView>(view)) {
            collection->registerCellFactory(*prototype->reuseIdentifier,
                                            factory(static_cast<UICollectionViewCell*>(nullptr)));
        }
    }
    return view;
}

void Storyboard::connect(const std::vector<LoadedView>& loaded, UIResponder& owner) const {
    // Owner connections need a shared pointer from weak_from_this. If the owner is not held by a
    // shared_ptr, or does not implement the protocol, the cast gives null and that null is what
    // gets passed.
    const auto ownerObject = owner.weak_from_this().lock();
    for (const auto& [view, blueprint] : loaded) {
        // An outlet the owner refuses is reported like an undefined key.
        if (blueprint->outlet && !owner.setOutlet(*blueprint->outlet, view)) reportUndefinedKey(owner, *blueprint->outlet);
        if (blueprint->dataSourceIsOwner) {
            if (auto table = std::dynamic_pointer_cast<UITableView>(view)) {
                table->setDataSource(std::dynamic_pointer_cast<UITableViewDataSource>(ownerObject));
            } else if (auto collection = std::dynamic_pointer_cast<UICollectionView>(view)) {
                collection->setDataSource(std::dynamic_pointer_cast<UICollectionViewDataSource>(ownerObject));
            }
        }
        if (blueprint->delegateIsOwner) {
            if (auto table = std::dynamic_pointer_cast<UITableView>(view)) {
                table->setDelegate(std::dynamic_pointer_cast<UITableViewDelegate>(ownerObject));
            } else if (auto collection = std::dynamic_pointer_cast<UICollectionView>(view)) {
                collection->setDelegate(std::dynamic_pointer_cast<UICollectionViewDelegate>(ownerObject));
            }
        }
    }
    // Separate passes: every outlet is set before any attribute, and every attribute before any
    // awakeFromNib, so awakeFromNib sees the whole tree configured.
    for (const auto& [view, blueprint] : loaded) applyAttributes(*view, blueprint->attributes, *registry_);
    for (const auto& [view, blueprint] : loaded) view->awakeFromNib();
}

std::shared_ptr<UIView> Storyboard::loadViewTree(const StoryboardViewBlueprint& blueprint, UIResponder& owner) const {
    std::vector<LoadedView> loaded;
    // The root takes the main screen's bounds when its blueprint has no frame.
    auto root = buildTree(blueprint, nullptr, UIScreen::main().bounds(), loaded);
    connect(loaded, owner);
    return root;
}

}  // namespace platform::uikit
