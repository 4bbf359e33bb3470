# The framework (JUCE 7 from Debian), compiled once with the product's
# configuration into one static library that every target needing it links:
# the layers above the plain ones, the deliverables, tests, fuzz targets and
# benchmarks.

# Debian's JUCE has its bundled codecs stripped: the system libraries serve.
pkg_check_modules(TARNWICK_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
  flac ogg vorbis vorbisfile vorbisenc libpng libjpeg zlib libcurl)

add_library(tarnwick_framework STATIC)
target_link_libraries(tarnwick_framework
  PRIVATE
    juce::juce_audio_utils
    juce::juce_audio_processors
    juce::juce_audio_formats
    juce::juce_audio_devices
    juce::juce_gui_extra
  PUBLIC
    PkgConfig::TARNWICK_SYSTEM_LIBS)

target_compile_definitions(tarnwick_framework PRIVATE
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=1
  # The standalone offers JACK beside ALSA; the framework opens the JACK
  # library only when it looks for devices, so nothing needs it to run.
  JUCE_JACK=1
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_INCLUDE_FLAC_CODE=0
  JUCE_USE_FLAC=1
  JUCE_USE_OGGVORBIS=0
  JUCE_INCLUDE_PNGLIB_CODE=0
  JUCE_INCLUDE_JPEGLIB_CODE=0
  JUCE_INCLUDE_ZLIB_CODE=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1)

# A few framework sources read the plug-in's name and its standalone build:
# the JACK client's name, the accessibility name, no splash window. Only the
# framework's own sources see these; the deliverables define the full set.
target_compile_definitions(tarnwick_framework PRIVATE
  JucePlugin_Name="${TARNWICK_PLUGIN_NAME}"
  JucePlugin_Build_Standalone=1)

# Users see the framework's headers as system headers, with its modules'
# definitions and the configuration above: its warnings are not ours.
target_include_directories(tarnwick_framework SYSTEM INTERFACE
  $<TARGET_PROPERTY:tarnwick_framework,INCLUDE_DIRECTORIES>)
target_compile_definitions(tarnwick_framework INTERFACE
  $<FILTER:$<TARGET_PROPERTY:tarnwick_framework,COMPILE_DEFINITIONS>,EXCLUDE,^JucePlugin_>)

# Its own sources build quietly.
target_compile_options(tarnwick_framework PRIVATE -w)
# Nor is its undefined behaviour ours to mend (copying an empty MemoryBlock
# hands memcpy a null pointer): in a sanitizer build its memory use is checked.
if(TARNWICK_SANITIZER MATCHES "undefined")
  target_compile_options(tarnwick_framework PRIVATE -fno-sanitize=undefined)
endif()
set_target_properties(tarnwick_framework PROPERTIES
  C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN TRUE)
