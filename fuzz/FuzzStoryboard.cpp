// The storyboard loader, fed one scene file: a scene that is no valid scene gives no controller
// (after a console line) and nothing escapes the loader; a valid one gives a controller whose view
// tree has one view per described view, of the described class (the base class for an unknown
// one), in the described order, with the described frames; and loading it again gives the same.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/StoryboardBlueprint.h"
#include "Platform/UIKit/UICollectionViewCell.h"
#include "Platform/UIKit/UITableViewCell.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Pravix/Views/ViewKitClasses.h"
#include "fuzz/FuzzProperty.h"

namespace uikit = platform::uikit;

namespace {

// UIKit's classes and the app's view kit; the app's screens stay out (they start web views).
std::shared_ptr<const uikit::ClassRegistry> registry() {
    static const auto shared = [] {
        auto classes = std::make_shared<uikit::ClassRegistry>();
        pravix::registerViewKitClasses(*classes);
        return classes;
    }();
    return shared;
}

const std::filesystem::path& storyboardFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("pravix-fuzz-storyboard-" + std::to_string(::getpid())) / "Fuzz.storyboard";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

std::string expectedClass(const std::string& name) {
    return registry()->hasView(name) ? name : "UIView";
}

// The view's own subviews, or its content view's for a cell.
std::shared_ptr<uikit::UIView> container(const std::shared_ptr<uikit::UIView>& view) {
    if (auto cell = std::dynamic_pointer_cast<uikit::UITableViewCell>(view)) return cell->contentView();
    if (auto cell = std::dynamic_pointer_cast<uikit::UICollectionViewCell>(view)) return cell->contentView();
    return view;
}

void checkTree(const uikit::StoryboardViewBlueprint& blueprint, const std::shared_ptr<uikit::UIView>& view,
               bool isRoot) {
    FUZZ_REQUIRE(view != nullptr);
    if (!isRoot) {
        FUZZ_REQUIRE(view->className() == expectedClass(blueprint.className));
    }
    if (blueprint.frame) {
        const auto frame = view->frame();
        const auto& wanted = *blueprint.frame;
        // Equal, or both not a number where the file's number did not fit a double.
        const auto same = [](double a, double b) { return a == b || (a != a && b != b); };
        FUZZ_REQUIRE(same(frame.origin.x, wanted.origin.x) && same(frame.origin.y, wanted.origin.y));
        FUZZ_REQUIRE(same(frame.size.width, wanted.size.width) && same(frame.size.height, wanted.size.height));
    }
    const auto& subviews = container(view)->subviews();
    FUZZ_REQUIRE(subviews.size() == blueprint.subviews.size());
    for (std::size_t i = 0; i < subviews.size(); ++i) {
        checkTree(blueprint.subviews[i], subviews[i], false);
    }
}

// The shape of a loaded tree, to compare two loads.
std::string shape(const std::shared_ptr<uikit::UIView>& view) {
    std::string text = view->className() + "(";
    for (const auto& child : container(view)->subviews()) text += shape(child) + ",";
    return text + ")";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pravix::fuzz::QuietConsole console;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::ofstream(storyboardFolder() / "Scene.json", std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));

    // What the scene file says, read apart from the loader.
    std::optional<uikit::StoryboardSceneBlueprint> blueprint;
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_discarded()) {
        try {
            blueprint = uikit::StoryboardSceneBlueprint::parse("Scene", json);
        } catch (const std::runtime_error&) {
        }
    }

    const auto storyboard = uikit::Storyboard::open(storyboardFolder(), registry());
    FUZZ_REQUIRE(storyboard != nullptr);
    const auto controller = storyboard->instantiateViewController("Scene");
    if (!blueprint) {
        FUZZ_REQUIRE(controller == nullptr);
        FUZZ_REQUIRE(!console.lines().empty());
        return 0;
    }
    // A scene that names other scenes of this storyboard, or a tab bar or navigation controller
    // whose children are missing, still makes its own controller.
    FUZZ_REQUIRE(controller != nullptr);
    const auto view = controller->view();
    if (blueprint->view) {
        checkTree(*blueprint->view, view, true);
        const auto again = uikit::Storyboard::open(storyboardFolder(), registry())->instantiateViewController("Scene");
        FUZZ_REQUIRE(again != nullptr);
        FUZZ_REQUIRE(shape(again->view()) == shape(view));
    }
    platform::dispatch::MainQueue::shared().drain();
    return 0;
}
