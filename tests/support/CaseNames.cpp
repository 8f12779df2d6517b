/*
 * Turns free text into a gtest case-name part by copying letters and digits, marking each run of
 * other characters with one "_", and cutting over-long results back.
 */
#include "tests/support/CaseNames.h"

namespace pravix::test {

namespace {

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string caseNameFrom(std::string_view text, std::size_t maxLength) {
    if (text.empty()) {
        return "empty";
    }
    std::string name;
    bool gap = false;
    for (const char c : text) {
        if (!isNameCharacter(c)) {
            gap = true;
            continue;
        }
        // No "_" is added before the first kept character or after the last one, so "  a, b!"
        // gives "a_b".
        if (gap && !name.empty()) {
            name += '_';
        }
        gap = false;
        name += c;
    }
    if (name.empty()) {
        return "other";
    }
    // A cut can end on "_", which is dropped: "ab_cd" with maxLength 3 gives "ab".
    if (name.size() > maxLength) {
        name.resize(maxLength);
        while (!name.empty() && name.back() == '_') {
            name.pop_back();
        }
    }
    return name;
}

}  // namespace pravix::test
