# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build (scripts/test --sanitize).
if(ZB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer for the whole build (scripts/test --tsan). Linked through the compiler
# driver, which brings the runtime and puts it first. It cannot share a process with
# AddressSanitizer.
if(ZB_TSAN)
  if(ZB_SANITIZE)
    message(FATAL_ERROR "ZB_TSAN and ZB_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The libFuzzer build: coverage instrumentation everywhere, the fuzzer's own main only in
# the fuzz targets (tests/fuzz).
if(ZB_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZB_FUZZ needs clang (scripts/fuzz configures it)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
