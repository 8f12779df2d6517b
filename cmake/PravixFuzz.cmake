# The fuzz targets (PRAVIX_FUZZ=ON): clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer. The project's libraries are compiled with coverage instrumentation,
# so the fuzzer is guided by the branches of the code under test and not only by the harness's;
# the targets in fuzz/ add libFuzzer's main when they link.
#
# Alone (the `fuzz` preset) everything is built that way. Beside PRAVIX_SANITIZE (the `ci` preset,
# which builds the tests and the fuzz targets in one tree) only the libraries and the harnesses get
# the coverage instrumentation (pravix_fuzz_coverage); the sanitizers come from pravix_sanitize, and
# targets that must stay uninstrumented (the benchmark's preloaded shim) stay so.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "PRAVIX_FUZZ needs clang (libFuzzer): configure with the `fuzz` or `ci` preset, or "
                      "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()

if(NOT PRAVIX_SANITIZE)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
