# The browser build: the client only, configured by Qt for WebAssembly's
# qt-cmake (scripts/web_build.sh does it). The stand-in server, the tests and
# the packaging belong to the desktop build.

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network WebSockets)
find_package(Qt6 6.4 QUIET COMPONENTS Svg)

# nlohmann::json is header-only; the host's copy is taken by its headers
# alone, so that no host include folder comes before emscripten's own.
set(QUELVARN_NLOHMANN_INCLUDE /usr/include CACHE PATH "Folder holding nlohmann/json.hpp")
if(NOT EXISTS ${QUELVARN_NLOHMANN_INCLUDE}/nlohmann/json.hpp)
    message(FATAL_ERROR "nlohmann/json.hpp not found under ${QUELVARN_NLOHMANN_INCLUDE} (package nlohmann-json3-dev)")
endif()
file(COPY ${QUELVARN_NLOHMANN_INCLUDE}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/web_include)
add_library(quelvarn_nlohmann INTERFACE)
target_include_directories(quelvarn_nlohmann SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/web_include)

file(GLOB_RECURSE CLIENT_SOURCES CONFIGURE_DEPENDS
    src/base/*.cpp src/game/*.cpp src/ui/*.cpp src/widgets/*.cpp src/screens/*.cpp src/app/*.cpp
    src/base/*.h src/game/*.h src/ui/*.h src/widgets/*.h src/screens/*.h src/app/*.h)
list(FILTER CLIENT_SOURCES EXCLUDE REGEX ".*/src/app/main\\.cpp$")
file(GLOB_RECURSE CLIENT_ASSETS CONFIGURE_DEPENDS
    RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    assets/icons/*.svg assets/fonts/*.ttf assets/i18n/*.tsv)

add_library(quelvarn_client STATIC ${CLIENT_SOURCES})
target_include_directories(quelvarn_client PUBLIC src)
target_compile_definitions(quelvarn_client PUBLIC
    QUELVARN_DEFAULT_ORIGIN="${QUELVARN_DEFAULT_ORIGIN}"
    QUELVARN_VERSION="${PROJECT_VERSION}")
target_link_libraries(quelvarn_client PUBLIC
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::WebSockets quelvarn_nlohmann)
qt_add_resources(quelvarn_client quelvarn_assets PREFIX / FILES ${CLIENT_ASSETS})

if(TARGET Qt6::Svg)
    target_link_libraries(quelvarn_client PUBLIC Qt6::Svg)
else()
    # Without Qt's svg module the icons come as pictures rendered from the
    # same svg files on the host (scripts/web_build.sh renders them).
    set(QUELVARN_ICON_PICTURES "" CACHE PATH "Folder of the icon pictures rendered from assets/icons")
    file(GLOB ICON_PICTURES ${QUELVARN_ICON_PICTURES}/*.png)
    if(NOT ICON_PICTURES)
        message(FATAL_ERROR "Qt for WebAssembly has no Svg module and QUELVARN_ICON_PICTURES holds no pictures")
    endif()
    message(STATUS "No Qt Svg: icons drawn from the pictures in ${QUELVARN_ICON_PICTURES}")
    target_include_directories(quelvarn_client PUBLIC platform/web/svg)
    target_sources(quelvarn_client PRIVATE platform/web/svg/svg_fallback.cpp)
    foreach(picture ${ICON_PICTURES})
        get_filename_component(picture_name ${picture} NAME)
        set_source_files_properties(${picture} PROPERTIES QT_RESOURCE_ALIAS assets/icons_png/${picture_name})
    endforeach()
    qt_add_resources(quelvarn_client quelvarn_icon_pictures PREFIX / FILES ${ICON_PICTURES})
endif()

qt_add_executable(quelvarn-client src/app/main.cpp)
target_link_libraries(quelvarn-client PRIVATE quelvarn_client)
# A nested event loop is never run, so no asyncify; the heap grows as the
# screens need it. The probe for the browser test lives in the client
# (src/app/web_probe.cpp) and is reached through embind.
target_link_options(quelvarn-client PRIVATE
    "SHELL:-s ALLOW_MEMORY_GROWTH=1"
    --bind)
