# Flags and helpers shared by every target.

if(WIN32)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  # Fully static: the binaries import only Windows system DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# Release builds use -O2 everywhere (the replays are checked at -O2 and -O0).
foreach(lang C CXX)
  string(REPLACE "-O3" "-O2" CMAKE_${lang}_FLAGS_RELEASE "${CMAKE_${lang}_FLAGS_RELEASE}")
endforeach()

# Floating point that gives the same bits on every build: no contraction into
# fused multiply-add, no fast-math, SSE2 arithmetic (the x86-64 default, so
# there is no excess precision to round away).
function(nuvoma_strict_fp target)
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math -fno-unsafe-math-optimizations
                                           -msse2 -mfpmath=sse)
endfunction()

function(nuvoma_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Places a built program or module in the distribution folder (or its tools folder).
function(nuvoma_dist target)
  cmake_parse_arguments(ARG "TOOL" "" "" ${ARGN})
  if(ARG_TOOL)
    set(dir "${NUVOMA_TOOLS_DIR}")
  else()
    set(dir "${NUVOMA_DIST_DIR}")
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${dir}" LIBRARY_OUTPUT_DIRECTORY "${dir}")
endfunction()

# Sanitizers for the native build (NUVOMA_SANITIZE=ON).
option(NUVOMA_SANITIZE "Build native code with address and undefined-behaviour sanitizers" OFF)
if(NUVOMA_SANITIZE AND NOT WIN32)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# libFuzzer targets (NUVOMA_FUZZ=ON, native build with clang): every target
# is instrumented for coverage, addresses and undefined behaviour.
option(NUVOMA_FUZZ "Build the native libFuzzer targets (needs clang)" OFF)
if(NUVOMA_FUZZ AND NOT WIN32)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
