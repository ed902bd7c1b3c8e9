# Installing and packaging the desktop build. Component "client": the client,
# its desktop entry, its icon in the hicolor sizes, its manual page and the
# licences of the artwork and fonts compiled into it. Component "server": the
# stand-in server and its manual page. Each component carries the copyright
# file and the changelog in its own doc folder. CPack makes one .deb per
# component.

include(GNUInstallDirs)

# Both programs are games (the server is a game's server), so they go where
# Debian puts games, with their manual pages in section 6.
set(QUELVARN_INSTALL_GAMESDIR games CACHE STRING "Folder of the programs, relative to the install prefix")
set(QUELVARN_MAN_SECTION 6)

# The icon is the ringed planet the client shows for a planet, drawn on a disc
# in the client's colours by a tool of ours at build time, so no rendered
# binaries are kept and no converter is needed.
set(QUELVARN_ICON_NAME quelvarn)
set(QUELVARN_ICON_GLYPH ${CMAKE_CURRENT_SOURCE_DIR}/assets/icons/nav_planet.svg)
set(QUELVARN_ICON_SIZES 16 24 32 48 64 128 256 512)
set(QUELVARN_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor)

add_executable(render_icon tools/icons/render_icon.cpp)
target_include_directories(render_icon PRIVATE src)
target_link_libraries(render_icon PRIVATE Qt6::Core Qt6::Gui Qt6::Svg)

set(QUELVARN_ICON_SVG ${QUELVARN_ICON_DIR}/scalable/apps/${QUELVARN_ICON_NAME}.svg)
set(QUELVARN_ICON_PNGS)
foreach(size ${QUELVARN_ICON_SIZES})
    list(APPEND QUELVARN_ICON_PNGS ${QUELVARN_ICON_DIR}/${size}x${size}/apps/${QUELVARN_ICON_NAME}.png)
endforeach()
add_custom_command(
    OUTPUT ${QUELVARN_ICON_SVG} ${QUELVARN_ICON_PNGS}
    COMMAND render_icon ${QUELVARN_ICON_GLYPH} ${QUELVARN_ICON_DIR} ${QUELVARN_ICON_NAME} ${QUELVARN_ICON_SIZES}
    DEPENDS render_icon ${QUELVARN_ICON_GLYPH}
    COMMENT "Rendering the desktop icon"
    VERBATIM)
add_custom_target(quelvarn_icons ALL DEPENDS ${QUELVARN_ICON_SVG} ${QUELVARN_ICON_PNGS})
# Building the client is enough to install it.
add_dependencies(quelvarn-client quelvarn_icons)

# Manual pages and the changelog are installed compressed, as Debian wants
# them: gzip at its strongest and without a time stamp, so that the same
# sources give the same package. gzip is part of every Debian system.
find_program(QUELVARN_GZIP gzip REQUIRED)
set(QUELVARN_PACKAGING_DIR ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set(QUELVARN_PACKAGING_FILES)
function(quelvarn_gzip source target)
    get_filename_component(name ${target} NAME_WLE)
    get_filename_component(dir ${target} DIRECTORY)
    add_custom_command(
        OUTPUT ${target}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${dir}/${name}
        COMMAND ${QUELVARN_GZIP} -9nf ${dir}/${name}
        DEPENDS ${source}
        COMMENT "Compressing ${name}"
        VERBATIM)
    set(QUELVARN_PACKAGING_FILES ${QUELVARN_PACKAGING_FILES} ${target} PARENT_SCOPE)
endfunction()

# The manual pages name the version and the built-in origin and port.
set(QUELVARN_VERSION ${PROJECT_VERSION})
foreach(program quelvarn-client quelvarn-server)
    configure_file(packaging/man/${program}.${QUELVARN_MAN_SECTION}
        ${QUELVARN_PACKAGING_DIR}/man/${program}.${QUELVARN_MAN_SECTION} @ONLY)
    quelvarn_gzip(${QUELVARN_PACKAGING_DIR}/man/${program}.${QUELVARN_MAN_SECTION}
        ${QUELVARN_PACKAGING_DIR}/gz/${program}.${QUELVARN_MAN_SECTION}.gz)
endforeach()
quelvarn_gzip(${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog ${QUELVARN_PACKAGING_DIR}/gz/changelog.gz)
add_custom_target(quelvarn_packaging_files ALL DEPENDS ${QUELVARN_PACKAGING_FILES})

# What each component carries in its doc folder and man section.
function(quelvarn_install_docs component program)
    install(FILES packaging/copyright ${QUELVARN_PACKAGING_DIR}/gz/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${program} COMPONENT ${component})
    install(FILES ${QUELVARN_PACKAGING_DIR}/gz/${program}.${QUELVARN_MAN_SECTION}.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man${QUELVARN_MAN_SECTION} COMPONENT ${component})
endfunction()

install(TARGETS quelvarn-client RUNTIME DESTINATION ${QUELVARN_INSTALL_GAMESDIR} COMPONENT client)
# The menu entry starts the client by its full installed path: a games folder
# is on the PATH of a Debian login, but the one of an install in the home
# folder is not. The path is known only at install time (--prefix, and CPack
# installs under /usr), so the entry is written then, in a folder of its own
# for each prefix (two installs at once share no file) that goes again after.
install(CODE "
    set(QUELVARN_CLIENT_EXEC \"\${CMAKE_INSTALL_PREFIX}/${QUELVARN_INSTALL_GAMESDIR}/quelvarn-client\")
    string(MD5 key \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(staging \"${QUELVARN_PACKAGING_DIR}/desktop-\${key}\")
    configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/packaging/quelvarn-client.desktop\"
        \"\${staging}/quelvarn-client.desktop\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
        TYPE FILE FILES \"\${staging}/quelvarn-client.desktop\")
    file(REMOVE_RECURSE \"\${staging}\")
    " COMPONENT client)
install(FILES ${QUELVARN_ICON_SVG}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT client)
foreach(size ${QUELVARN_ICON_SIZES})
    install(FILES ${QUELVARN_ICON_DIR}/${size}x${size}/apps/${QUELVARN_ICON_NAME}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT client)
endforeach()
quelvarn_install_docs(client quelvarn-client)
# The icon sets and fonts are used under licences that ask for their notice
# to travel with every copy; the copyright file holds their full texts, these
# files say where each icon comes from.
set(QUELVARN_CLIENT_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/quelvarn-client)
install(FILES assets/ICONS.md DESTINATION ${QUELVARN_CLIENT_DOCDIR} COMPONENT client)
install(FILES assets/icons/LICENSE-game-icons.txt assets/icons/LICENSE-tabler.txt
    DESTINATION ${QUELVARN_CLIENT_DOCDIR}/icons COMPONENT client)
install(FILES assets/fonts/OFL.txt DESTINATION ${QUELVARN_CLIENT_DOCDIR}/fonts COMPONENT client)

install(TARGETS quelvarn-server RUNTIME DESTINATION ${QUELVARN_INSTALL_GAMESDIR} COMPONENT server)
quelvarn_install_docs(server quelvarn-server)

# The install test runs `cmake --install` on this build tree; building it
# builds what it installs.
if(TARGET install_test)
    target_compile_definitions(install_test PRIVATE
        QUELVARN_BUILD_DIR="${CMAKE_BINARY_DIR}"
        QUELVARN_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
        QUELVARN_CMAKE="${CMAKE_COMMAND}"
        QUELVARN_GAMESDIR="${QUELVARN_INSTALL_GAMESDIR}"
        QUELVARN_PACKAGE_VERSION="${PROJECT_VERSION}")
    add_dependencies(install_test quelvarn-client quelvarn-server quelvarn_icons quelvarn_packaging_files)
endif()

# Packages: `cpack -G DEB` in the build tree writes quelvarn-client_*.deb and
# quelvarn-server_*.deb.
set(QUELVARN_PACKAGE_CONTACT "Quelvarn maintainers <maintainers@quelvarn.invalid>"
    CACHE STRING "Maintainer named in the packages")
set(CPACK_PACKAGE_NAME quelvarn)
set(CPACK_PACKAGE_VENDOR Quelvarn)
set(CPACK_PACKAGE_CONTACT ${QUELVARN_PACKAGE_CONTACT})
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL client server)
set(CPACK_COMPONENT_CLIENT_DISPLAY_NAME "Quelvarn client")
# The first line of a description is the package's synopsis.
string(CONCAT CPACK_COMPONENT_CLIENT_DESCRIPTION
    "client of the online space-strategy game Quelvarn\n"
    "The player's desktop client for Quelvarn, a season-based multiplayer\n"
    "space-strategy game with a German interface: buildings, research,\n"
    "fleets, combat reports, alliances and trade, shown from the game\n"
    "server's records.")
set(CPACK_COMPONENT_SERVER_DISPLAY_NAME "Quelvarn stand-in server")
string(CONCAT CPACK_COMPONENT_SERVER_DESCRIPTION
    "stand-in game server for the Quelvarn client\n"
    "A small game server that speaks the Quelvarn client's contract (JSON\n"
    "over HTTP and a live WebSocket channel on one port) with an in-memory\n"
    "world, for demonstrations and tests on loopback.")

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME quelvarn-client)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME quelvarn-server)
# The Debian 12 packages that hold the libraries each program links (found
# with ldd and dpkg -S). The xcb platform plugin comes with libqt6gui6, which
# recommends the other platform plugins itself.
set(QUELVARN_DEB_BASE "libc6 (>= 2.35), libgcc-s1 (>= 3.0), libstdc++6 (>= 11), libqt6core6 (>= 6.4.0), libqt6network6 (>= 6.4.0), libqt6websockets6 (>= 6.4.0)")
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${QUELVARN_DEB_BASE})
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS
    "${QUELVARN_DEB_BASE}, libqt6gui6 (>= 6.4.0), libqt6widgets6 (>= 6.4.0), libqt6svg6 (>= 6.4.0)")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "${QUELVARN_DEB_BASE}, libqt6httpserver6 (>= 6.4.0)")

include(CPack)

# Debian's package checker on the two packages, when it is installed.
add_test(NAME lintian_test COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/install/lintian_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(lintian_test PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
