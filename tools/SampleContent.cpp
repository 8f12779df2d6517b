/*
 * Produces fixed sample answers for the local endpoints: a recipe text chosen by hashing the
 * prompt, a JSON language list, a small legal HTML page and a solid-colour PNG. The recipe and
 * image choices depend only on their inputs, so repeated calls with the same prompt or index give
 * identical output.
 */
#include "tools/SampleContent.h"

#include "tools/HtmlText.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <nlohmann/json.hpp>

#include <array>
#include <memory>

namespace tools {

namespace {

// FNV-1a: stable across runs and machines, unlike std::hash.
std::uint32_t stableHash(const std::string& text) {
    // Each byte is mixed in by XOR and then a multiply, and unsigned 32-bit wraparound does the
    // modulo.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

std::string generatedRecipeText(const std::string& prompt) {
    static constexpr std::array<const char*, 8> ingredients = {
        "2 ripe tomatoes", "1 onion", "3 cloves of garlic", "200 g rice",
        "1 cup of lentils", "a handful of basil", "2 eggs", "150 g spinach"};
    static constexpr std::array<const char*, 4> methods = {
        "Simmer everything gently for 20 minutes.", "Roast in a hot oven for 25 minutes.",
        "Stir-fry over high heat for 6 minutes.", "Bake at 180 degrees for 35 minutes."};
    // One hash drives both choices: its low three bits pick the ingredients, and bits 12 and 13
    // pick the method.
    const std::uint32_t hash = stableHash(prompt);
    std::string text = "Recipe for: " + prompt + "\n\nIngredients:\n";
    // A stride of 3 over 8 entries never repeats an ingredient within one recipe.
    for (std::size_t i = 0; i < 3; ++i) {
        text += "- ";
        // When hash % 8 is 5, the indices are 5, 0 and 3.
        text += ingredients[(hash + i * 3) % ingredients.size()];
        text += "\n";
    }
    text += "\nMethod:\n";
    // Shifting by 12 makes the method choice independent of the bits that picked the ingredients.
    text += methods[(hash >> 12) % methods.size()];
    text += "\n";
    return text;
}

std::string onboardingDataJson() {
    // ordered_json keeps insertion order, so the compact output reads
    // {"languages":[{"code":"en","name":"English"},...],"onboarding":{"version":1}} with languages
    // in the order of entries.
    nlohmann::ordered_json languages = nlohmann::ordered_json::array();
    const std::array<std::pair<const char*, const char*>, 8> entries = {{
        {"en", "English"}, {"es", "Español"}, {"fr", "Français"}, {"de", "Deutsch"},
        {"ar", "العربية"}, {"iw", "עברית"}, {"zh-CN", "简体中文"}, {"pt-BR", "Português (Brasil)"}}};
    for (const auto& [code, name] : entries) {
        languages.push_back({{"code", code}, {"name", name}});
    }
    nlohmann::ordered_json answer = {{"languages", languages}, {"onboarding", {{"version", 1}}}};
    return answer.dump();
}

std::string legalPageHtml(const std::string& which, const std::string& query) {
    // Any value other than "terms", including an empty one, yields the privacy page.
    const std::string title = which == "terms" ? "Terms of use" : "Privacy policy";
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title><meta name=\"viewport\" content=\"width=device-width\"></head><body><h1>" + title +
           "</h1><p>This page stands in for the legal page of the maker's site.</p><p>Query: <code>" +
           htmlEscaped(query) + "</code></p></body></html>";
}

std::optional<std::vector<std::uint8_t>> samplePng(int index, int width, int height) {
    static constexpr std::array<std::uint32_t, 6> colours = {0xff6f5eff, 0x4a90e2ff, 0x50e3c2ff,
                                                             0xf5a623ff, 0x9013feff, 0x7ed321ff};
    // The unique_ptr runs its deleter only for a non-null pixbuf, and it does so on every later
    // return, successful or not.
    std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)> pixbuf(
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height), g_object_unref);
    if (!pixbuf) {
        return std::nullopt;
    }
    // The index is reduced modulo the six colours, so index 7 gets the same colour as index 1.
    gdk_pixbuf_fill(pixbuf.get(), colours[static_cast<std::size_t>(index) % colours.size()]);
    gchar* buffer = nullptr;
    gsize size = 0;
    if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", nullptr, nullptr)) {
        return std::nullopt;
    }
    // The encoder's buffer is copied into the vector and then released with g_free.
    std::vector<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(buffer),
                                    reinterpret_cast<std::uint8_t*>(buffer) + size);
    g_free(buffer);
    return bytes;
}

}  // namespace tools
