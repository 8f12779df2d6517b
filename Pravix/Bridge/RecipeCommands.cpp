/*
 * Carries out the page's recipe commands against the shared recipe store and the screen that sent
 * them. The favourite, removal and detail commands read a number or code from the URL, act on
 * RecipesManager, then refresh or drive the second tab when the screen is a Tab2WVC. Generation
 * decodes the page's recipe and sends its prompt. With the answer it calls navigateToGenerated on
 * the home page, and it stores the recipe only once that script has run without error.
 */
#include "Pravix/Bridge/RecipeCommands.h"

#include <memory>
#include <string>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/JsonDecoder.h"
#include "Platform/Foundation/JsonEncoder.h"
#include "Platform/WebKit/WKWebView.h"
#include "Pravix/Bridge/PayloadForms.h"
#include "Pravix/Bridge/RecipeGenerationRequest.h"
#include "Pravix/Features/AiRecipesModal.h"
#include "Pravix/Features/RecipesManager.h"
#include "Pravix/Shell/TextHelpers.h"
#include "Pravix/WebScreens/HomeWVC.h"
#include "Pravix/WebScreens/Tab2WVC.h"

// The recipe rows. A row without a usable number or code does nothing beyond its failure line;
// the dispatcher cancels the navigation either way.
namespace pravix::recipeCommands {

namespace foundation = platform::foundation;
namespace webkit = platform::webkit;
using foundation::Console;

namespace {

std::shared_ptr<Tab2WVC> secondTab(const PageCommand& command) {
    // Null when the command's screen is not a Tab2WVC, so each tab action below does nothing when
    // it comes from another screen.
    return std::dynamic_pointer_cast<Tab2WVC>(command.screen);
}

void changeFavourite(const PageCommand& command, bool favorite) {
    auto id = payload::numberPayload(command.url);
    if (!id) {
        return;
    }
    Console::print(std::string(favorite ? "Fav " : "unFav ") + std::to_string(*id));
    RecipesManager::shared().setRecipeFavorite(*id, favorite);
    if (auto tab = secondTab(command)) {
        // After a favourite change the tab reloads with true, the same argument that
        // loadFavourites passes; removal and loadGenerated pass false.
        tab->loadRecipeData(true);
    }
}

// The generation answer: the recipe completed with the text goes to the home page, and once the
// page has taken it, into the store.
void handleGeneration(AiRecipesModal recipe, const std::shared_ptr<SharedFeaturesVC>& screen,
                      const std::string& matchText, const RecipeGenerationResult& result) {
    if (!result.ok()) {
        const auto& failure = result.failure();
        // "Something went wrong" is printed only for a status other than 200 or for an empty
        // answer; a failure without a status prints only the error line.
        if ((failure.statusCode && *failure.statusCode != 200) || failure.emptyAnswer) {
            Console::print("Something went wrong");
        }
        Console::print("Request failed with error: " + failure.description);
        return;
    }
    Console::print("Received raw text response: " + result.text());
    recipe.response = result.text();

    foundation::JsonEncoder encoder;
    encoder.outputFormatting.prettyPrinted = true;
    // The whole record, its response now set, is encoded pretty-printed, and this JSON text
    // becomes the argument of the page's navigateToGenerated call.
    auto json = encoder.encode(recipe);
    if (!json) {
        Console::print("Error encoding JSON: " + json.error().description());
        return;
    }
    Console::print("JSON String : \n" + *json);
    const std::string script = "navigateToGenerated(" + *json + ")";

    auto home = std::dynamic_pointer_cast<HomeWVC>(screen);
    auto page = home ? home->webView.lock() : nullptr;
    // When the screen is not a HomeWVC or its web view is gone, the script does not run and the
    // recipe is not stored.
    if (!page) {
        return;
    }
    page->evaluateJavaScript(script, [recipe, script, matchText](std::optional<webkit::ScriptValue>,
                                                                 std::optional<webkit::WKError> error) {
        if (error) {
            Console::print(error->localizedDescription + " in " + matchText + " " + script);
            return;
        }
        // Reached only when the script ran without error, so the store gets only recipes that the
        // page has taken.
        RecipesManager::shared().addRecipe(recipe);
    });
}

}  // namespace

void removeRecipe(const PageCommand& command) {
    auto id = payload::numberPayload(command.url);
    if (!id) {
        return;
    }
    Console::print("removeID " + std::to_string(*id));
    RecipesManager::shared().deleteRecipe(*id);
    if (auto tab = secondTab(command)) {
        tab->loadRecipeData(false);
    }
}

void loadGenerated(const PageCommand& command) {
    if (auto tab = secondTab(command)) {
        tab->loadRecipeData(false);
    }
}

void generate(const PageCommand& command) {
    const std::vector<std::uint8_t> bytes = bridgePayloadData("generate/", command.url);
    Console::print(std::to_string(bytes.size()) + " bytes");
    // Decoding fails unless the payload holds id, userPrompt and prompt; the other members may be
    // absent.
    auto recipe = foundation::JsonDecoder().decode<AiRecipesModal>(bytes);
    if (!recipe) {
        Console::print("Error decoding JSON: " + recipe.error().description());
        return;
    }
    // The answer keeps the recipe and the screen until it has run.
    RecipeGenerationRequest::send(recipe->prompt, [recipe = *recipe, screen = command.screen,
                                                   matchText = command.matchText](RecipeGenerationResult result) {
        handleGeneration(recipe, screen, matchText, result);
    });
    // Printed after send has returned, before the answer arrives.
    Console::print(recipe->description());
}

void favoriteRecipe(const PageCommand& command) {
    changeFavourite(command, true);
}

void unfavoriteRecipe(const PageCommand& command) {
    changeFavourite(command, false);
}

void loadFavourites(const PageCommand& command) {
    if (auto tab = secondTab(command)) {
        tab->loadRecipeData(true);
    }
}

void fridgeGoBack(const PageCommand& command) {
    auto tab = secondTab(command);
    // The web view is held weakly, so goBack runs only while the view is still alive.
    if (auto page = tab ? tab->webView.lock() : nullptr) {
        page->goBack();
    }
}

void workoutCategory(const PageCommand& command) {
    auto code = payload::patternPayload(command.url);
    if (!code) {
        Console::print("No ID found");
        return;
    }
    Console::print("Extracted ID: " + *code);
    if (auto tab = secondTab(command)) {
        // The code goes to the tab as text, e.g. "12" from ".../workoutCategory/12&x".
        tab->openRecipeDetail(*code);
    }
}

}  // namespace pravix::recipeCommands
