# The browser build's libraries: built for WebAssembly by scripts/web-deps into one prefix
# (EMBER_WEB_DEPS), static, under the names the native build finds them by. The browser gives
# GL itself, no fontconfig (the page carries its one font file) and no SDL (the host speaks to
# the page).
if(NOT EMBER_WEB_DEPS)
  message(FATAL_ERROR "EMBER_WEB_DEPS: the prefix scripts/web-deps printed")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${EMBER_WEB_DEPS})
list(APPEND CMAKE_PREFIX_PATH ${EMBER_WEB_DEPS})
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
# Static FreeType reads compressed fonts through zlib.
set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
find_package(SPIRV-Tools CONFIG REQUIRED)
find_package(SPIRV-Tools-opt CONFIG REQUIRED)
find_package(glslang CONFIG REQUIRED)
# SPIRV-Cross's C API over its GLSL back end, under the native build's pkg-config name.
add_library(PkgConfig::SPIRV_CROSS INTERFACE IMPORTED)
foreach(part c glsl core)
  find_library(EMBER_SPIRV_CROSS_${part} spirv-cross-${part} REQUIRED)
  target_link_libraries(PkgConfig::SPIRV_CROSS INTERFACE ${EMBER_SPIRV_CROSS_${part}})
endforeach()
target_include_directories(PkgConfig::SPIRV_CROSS INTERFACE ${EMBER_WEB_DEPS}/include)
# The GL the runtime draws with: WebGL 2, through Emscripten's own GL library.
add_library(ember_gl INTERFACE)
target_link_options(ember_gl INTERFACE -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2)
