#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// The deterministic text answer of the recipe generation: the same prompt always gives the same text.
std::string generatedRecipeText(const std::string& prompt);

// The onboarding and language data answer: a JSON object with a "languages" list.
std::string onboardingDataJson();

// A small legal page ("terms" or "privacy") as HTML.
std::string legalPageHtml(const std::string& which, const std::string& query);

// A solid-colour PNG of the given size; index picks the colour so that samples differ.
std::optional<std::vector<std::uint8_t>> samplePng(int index, int width, int height);

}  // namespace tools
