# The framework's switches for a program that hosts the built VST3 bundle
# (a test host or a benchmark): hosting on, everything else it would pull in
# off, and where the bundle is.
function(tarnwick_vst3_host_switches target)
  target_compile_definitions(${target} PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    TARNWICK_VST3_BINARY_DIR="$<TARGET_FILE_DIR:TarnwickReverb_VST3>")
endfunction()
