# JUCE 7 from Debian's juce-modules-source, compiled directly as a static
# library for the Windows host (no Projucer, no juceaide).
set(JUCE_MODULES_DIR /usr/share/juce/modules CACHE PATH "JUCE modules folder")

set(NUVOMA_JUCE_MODULES
  juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
  juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils)

# Static zlib (FindPNG looks for zlib too, so this comes first).
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

set(sources)
foreach(module IN LISTS NUVOMA_JUCE_MODULES)
  list(APPEND sources "${JUCE_MODULES_DIR}/${module}/${module}.cpp")
endforeach()

add_library(juce_host STATIC ${sources})
target_include_directories(juce_host SYSTEM PUBLIC
  "${JUCE_MODULES_DIR}"
  "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")

set(module_flags)
foreach(module IN LISTS NUVOMA_JUCE_MODULES)
  list(APPEND module_flags JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()

target_compile_definitions(juce_host PUBLIC
  ${module_flags}
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_PLUGINHOST_VST3=1
  JUCE_PLUGINHOST_VST=0
  JUCE_PLUGINHOST_LV2=0
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_PLUGINHOST_ARA=0
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_USE_WINDOWS_MEDIA_FORMAT=0
  JUCE_USE_CAMERA=0
  JUCE_ASIO=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_MODAL_LOOPS_PERMITTED=1
  $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1 JUCE_DISABLE_ASSERTIONS=1>)

target_compile_options(juce_host PUBLIC -Wa,-mbig-obj)
target_compile_options(juce_host PRIVATE -w)

target_link_libraries(juce_host PUBLIC
  PNG::PNG JPEG::JPEG ZLIB::ZLIB
  uuid wsock32 wininet version ole32 ws2_32 oleaut32 imm32 comdlg32 shlwapi rpcrt4 winmm dxgi
  gdi32 user32 shell32 comctl32 advapi32 kernel32)
