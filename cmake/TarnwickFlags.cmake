# Flags for the project's own code. No fast-math or finite-math: the engine
# relies on NaN and infinity checks, and on bit-exact float arithmetic.
add_library(tarnwick_flags INTERFACE)
target_compile_options(tarnwick_flags INTERFACE
  -Wall -Wextra -Wshadow
  -ffp-contract=off -fno-fast-math)

if(TARNWICK_SANITIZER)
  add_compile_options(-fsanitize=${TARNWICK_SANITIZER} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${TARNWICK_SANITIZER})
  # Undefined behaviour stops the test that meets it instead of scrolling past.
  if(TARNWICK_SANITIZER MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# Fuzz builds instrument everything (libFuzzer coverage, address and UB checks);
# only the fuzz targets themselves link the fuzzer's main.
if(TARNWICK_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# tarnwick_layer(name [FOLDERS folder...] [DEPS target...])
# The library of one layer: every .cpp and .h directly inside its folders (the
# calling folder when none are named), linked with what the layer may use.
# Until the folders hold sources it is an interface library. Symbols stay
# hidden, as in the plug-in modules that link them.
function(tarnwick_layer name)
  cmake_parse_arguments(arg "" "" "FOLDERS;DEPS" ${ARGN})
  if(NOT arg_FOLDERS)
    set(arg_FOLDERS "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  set(sources)
  set(headers)
  foreach(folder IN LISTS arg_FOLDERS)
    file(GLOB folder_sources CONFIGURE_DEPENDS "${folder}/*.cpp")
    file(GLOB folder_headers CONFIGURE_DEPENDS "${folder}/*.h")
    list(APPEND sources ${folder_sources})
    list(APPEND headers ${folder_headers})
  endforeach()

  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${arg_DEPS} PRIVATE tarnwick_flags)
    set_target_properties(${name} PROPERTIES
      C_VISIBILITY_PRESET hidden
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN TRUE)
  else()
    add_library(${name} INTERFACE ${headers})
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${arg_DEPS})
  endif()
endfunction()
