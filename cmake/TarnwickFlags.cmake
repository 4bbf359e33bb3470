# Flags for the project's own code. No fast-math or finite-math: the engine
# relies on NaN and infinity checks, and on bit-exact float arithmetic.
add_library(tarnwick_flags INTERFACE)
target_compile_options(tarnwick_flags INTERFACE
  -Wall -Wextra -Wno-unused-parameter
  -ffp-contract=off -fno-fast-math)

if(TARNWICK_SANITIZER)
  add_compile_options(-fsanitize=${TARNWICK_SANITIZER} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${TARNWICK_SANITIZER})
endif()

# Fuzz builds instrument everything (libFuzzer coverage, address and UB checks);
# only the fuzz targets themselves link the fuzzer's main.
if(TARNWICK_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# Collects the plain C++ sources of one folder (no subfolders) into a static
# library; until the folder has sources it is an interface library.
function(tarnwick_plain_library name folder)
  cmake_parse_arguments(arg "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.cpp")
  file(GLOB headers CONFIGURE_DEPENDS "${folder}/*.h")
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${arg_DEPS} PRIVATE tarnwick_flags)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${arg_DEPS})
  endif()
endfunction()
