/*
 * Caches, once per process, whether the main base bundle identifier equals variants::halbrin,
 * until forgetRecipeVariant clears the cached answer.
 */
#include "Pravix/Screens/SettingItem.h"

#include "Pravix/Shell/AppFacts.h"
#include "Pravix/Shell/Variants.h"

namespace pravix {

namespace {
std::optional<bool>& recipeVariantAnswer() {
    static std::optional<bool> answer;
    return answer;
}
}  // namespace

bool isRecipeVariant() {
    auto& answer = recipeVariantAnswer();
    if (!answer) answer = mainBaseBundleIdentifier() == variants::halbrin;
    return *answer;
}

void forgetRecipeVariant() { recipeVariantAnswer().reset(); }

}  // namespace pravix
