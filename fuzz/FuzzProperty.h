#pragma once

// What the fuzz targets share: a property check that stops the fuzzer with the input that broke
// it, and the console held in memory so that the code under test prints nothing.
#include <cstdio>
#include <cstdlib>

#include "Platform/Foundation/Console.h"

namespace pravix::fuzz {

[[noreturn]] inline void propertyFailed(const char* property, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, property);
    std::abort();
}

// One per input: the lines printed while the input runs, dropped with it.
using QuietConsole = platform::foundation::ConsoleCapture;

}  // namespace pravix::fuzz

#define FUZZ_REQUIRE(condition) \
    ((condition) ? static_cast<void>(0) : ::pravix::fuzz::propertyFailed(#condition, __FILE__, __LINE__))
