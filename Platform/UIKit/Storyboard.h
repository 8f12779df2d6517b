#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/UIKitTypes.h"

namespace platform::uikit {

class UIResponder;
class UIView;
class UIViewController;
struct StoryboardSceneBlueprint;
struct StoryboardViewBlueprint;

// A storyboard in the project's own format: a folder "<Name>.storyboard" holding "<Name>.json"
// ({"initialViewController": "<identifier>"}) and one "<identifier>.json" per scene:
//
//   {
//     "class": "HomeWVC",                         controller class (registry name)
//     "attributes": [{"key": "title", "value": "Home"}, ...],   set on the controller
//     "tabBarItem": {"title": "Home", "image": "tab-home"},
//     "view": <view>,                             optional: the controller's view tree
//     "viewControllers": ["HomeWVC", "Tab2WVC"],  tab bar controllers: the tabs' scenes
//     "rootViewController": "HomeWVC"             navigation controllers: the root's scene
//   }
//   <view> = {
//     "class": "UIView", "frame": [x, y, width, height],
//     "outlet": "webView",                        set on the owner (the controller, or the cell)
//     "autoresizing": ["flexibleWidth", "flexibleHeight", "flexibleLeftMargin", ...],
//     "attributes": [{"key": "cornerRadius", "value": 8}, ...],
//     "subviews": [<view>, ...],
//     "dataSource": "owner", "delegate": "owner", tables and collections: connect the owner
//     "prototypes": [<view> with "reuseIdentifier"] tables and collections: prototype cells,
//                                                  whose subviews go into the cell's contentView
//   }
//   attribute values: true/false, numbers, text, null, {"color": "#RRGGBB" | "#RRGGBBAA" |
//   [r, g, b, a]}, {"white": w, "alpha": a}, {"namedColor": "name"}, {"point": [x, y]},
//   {"size": [w, h]}, {"rect": [x, y, w, h]}, {"image": "name"}; a named colour or image that the
//   main bundle lacks is nil.
//
// Loading a view tree: every view is made (registry class, frame, subviews), then the outlets are
// set on their owner, then each view's attributes are set by key in file order (a key the view
// does not accept is reported on the console and skipped), then awakeFromNib runs on every view.
// A controller's own attributes are set when it is instantiated, followed by its awakeFromNib;
// its view tree is loaded when its view is first used, before viewDidLoad. An unknown class is
// reported and the base class (UIView, UIViewController) is used.
class Storyboard : public std::enable_shared_from_this<Storyboard> {
public:
    // Null (with a console line) when the folder does not exist. `folder` is the
    // "<Name>.storyboard" folder.
    static std::shared_ptr<Storyboard> open(const std::filesystem::path& folder,
                                            std::shared_ptr<const ClassRegistry> registry = ClassRegistry::shared());

    // The storyboard "<name>.storyboard" among the main bundle's resources.
    static std::shared_ptr<Storyboard> named(const std::string& name,
                                             std::shared_ptr<const ClassRegistry> registry = ClassRegistry::shared());

    const std::string& name() const { return name_; }
    const std::filesystem::path& folder() const { return folder_; }

    // A new controller of the scene; null (with a console line) when the scene is missing or
    // broken.
    std::shared_ptr<UIViewController> instantiateViewController(const std::string& identifier);
    std::shared_ptr<UIViewController> instantiateInitialViewController();
    // The scene that instantiateInitialViewController makes; nothing when the storyboard names none.
    std::optional<std::string> initialViewControllerIdentifier() const;
    // The scene's controller as T; null when missing or of another class.
    template <class T>
    std::shared_ptr<T> instantiate(const std::string& identifier) {
        return std::dynamic_pointer_cast<T>(instantiateViewController(identifier));
    }

    Storyboard(std::filesystem::path folder, std::string name, std::shared_ptr<const ClassRegistry> registry);

private:
    friend class UIViewController;

    std::shared_ptr<const StoryboardSceneBlueprint> scene(const std::string& identifier);
    // `enclosing`: the scenes whose children are being made, outermost first.
    std::shared_ptr<UIViewController> instantiate(const std::string& identifier, std::vector<std::string>& enclosing);
    struct LoadedView {
        std::shared_ptr<UIView> view;
        const StoryboardViewBlueprint* blueprint;
    };
    // Builds a view tree for `owner` (outlets, attributes, awakeFromNib) and returns its root.
    std::shared_ptr<UIView> loadViewTree(const StoryboardViewBlueprint& blueprint, UIResponder& owner) const;
    // Makes the views of `blueprint` (using `root` as the top one when given), in depth-first order.
    std::shared_ptr<UIView> buildTree(const StoryboardViewBlueprint& blueprint, std::shared_ptr<UIView> root,
                                      std::optional<CGRect> defaultFrame, std::vector<LoadedView>& loaded) const;
    // Outlets and data-source/delegate connections to `owner`, then attributes, then awakeFromNib.
    void connect(const std::vector<LoadedView>& loaded, UIResponder& owner) const;

    std::filesystem::path folder_;
    std::string name_;
    std::shared_ptr<const ClassRegistry> registry_;
    std::map<std::string, std::shared_ptr<const StoryboardSceneBlueprint>> scenes_;
};

}  // namespace platform::uikit
