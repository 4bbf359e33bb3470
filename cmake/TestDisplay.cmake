# The library of virtual displays and real input that the tests and the window
# benchmarks share: a build with the benchmarks and without the tests needs it
# too.
function(tarnwick_add_test_display)
  if(TARGET tarnwick_test_display)
    return()
  endif()
  find_package(X11 REQUIRED)
  set(dir "${PROJECT_SOURCE_DIR}/tests/support")
  add_library(tarnwick_test_display STATIC "${dir}/BareDisplay.cpp" "${dir}/BareDisplay.h"
    "${dir}/WindowCapture.cpp" "${dir}/WindowCapture.h" "${dir}/WindowManager.cpp" "${dir}/WindowManager.h"
    "${dir}/XInput.cpp" "${dir}/XInput.h")
  target_include_directories(tarnwick_test_display PUBLIC "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(tarnwick_test_display PUBLIC X11::X11 X11::Xtst PRIVATE tarnwick_flags)
endfunction()
