# The fuzzing build (PRAVIX_FUZZ=ON, the `fuzz` preset): clang's libFuzzer with AddressSanitizer
# and UndefinedBehaviorSanitizer. Every library is compiled with coverage instrumentation, so the
# fuzzer is guided by the branches of the code under test and not only by the harness's; the
# targets in fuzz/ add libFuzzer's main when they link.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "PRAVIX_FUZZ needs clang (libFuzzer): configure with the `fuzz` preset, or "
                      "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
  -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
