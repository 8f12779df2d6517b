#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

namespace pravix::test {

// A test-case name made from free text: letters and digits are kept, every other run of
// characters becomes one "_", and the result is cut to `maxLength`. "empty" for an empty text,
// "other" for text with no letter or digit. The result is always a valid gtest name part.
std::string caseNameFrom(std::string_view text, std::size_t maxLength = 48);

// Name generators for INSTANTIATE_TEST_SUITE_P, so cases are listed readably instead of as byte
// dumps of their parameters. `describe` maps a parameter to a short text.
//
// namedBy: the text alone; the texts of one table must differ after caseNameFrom.
template <class Describe>
auto namedBy(Describe describe) {
    return [describe = std::move(describe)](const auto& info) { return caseNameFrom(describe(info.param)); };
}

// numberedBy: the case's position in the table, then the text ("3_a_b"), for tables whose texts may
// repeat or lose their difference in caseNameFrom.
template <class Describe>
auto numberedBy(Describe describe) {
    return [describe = std::move(describe)](const auto& info) {
        return std::to_string(info.index) + "_" + caseNameFrom(describe(info.param));
    };
}

}  // namespace pravix::test
