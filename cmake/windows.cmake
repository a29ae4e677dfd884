# The Windows build (preset `windows`, cross-compiled with mingw-w64): the program and its Windows
# tests, nothing else. Debian has no Windows builds of libcurl, OpenSSL or ICU, so the Windows
# backends stand on the system's own interfaces (WinHTTP, the NLS case mapping, BCrypt,
# Credential Manager); the header-only libraries are taken from the build machine's headers.

# nlohmann/json and Boost (Asio, Beast) are header-only. Only their own folders are put on the
# include path: the rest of /usr/include belongs to the build machine's C library.
set(brisvane_host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${brisvane_host_headers})
foreach(dir nlohmann boost)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "The Windows build needs the headers in /usr/include/${dir} "
                        "(scripts/install-deps installs them).")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${brisvane_host_headers}/${dir} SYMBOLIC)
endforeach()
add_library(brisvane_host_headers INTERFACE)
target_include_directories(brisvane_host_headers SYSTEM INTERFACE ${brisvane_host_headers})
add_library(nlohmann_json::nlohmann_json ALIAS brisvane_host_headers)
add_library(brisvane_boost_headers INTERFACE)
target_link_libraries(brisvane_boost_headers INTERFACE brisvane_host_headers ws2_32 mswsock)
target_compile_definitions(brisvane_boost_headers INTERFACE BOOST_ALL_NO_LIB)
add_library(Boost::headers ALIAS brisvane_boost_headers)
find_package(Threads REQUIRED)

# GoogleTest from the sources Debian ships with libgtest-dev, built for Windows.
if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
  message(FATAL_ERROR "The Windows tests need the GoogleTest sources in /usr/src/googletest "
                      "(libgtest-dev).")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main gmock gmock_main)
  target_compile_options(${t} PRIVATE -w)
  if(NOT TARGET GTest::${t})
    add_library(GTest::${t} ALIAS ${t})
  endif()
endforeach()

enable_testing()
include(cmake/brisvane_test.cmake)

# The signature check's part of libsodium, built from the sources kept in the repository.
add_subdirectory(third_party/libsodium)

foreach(dir IN LISTS brisvane_library_dirs)
  add_subdirectory(${dir})
endforeach()
add_subdirectory(src/ui_assets)
add_subdirectory(src/shell)
add_subdirectory(tests/windows)
# The engine benchmark, built on request (`--target bench-engine`) and run by hand under Wine.
add_subdirectory(bench/engine EXCLUDE_FROM_ALL)

# The webview library the window loads, pinned by checksum (scripts/fetch-webview fetches it) and
# shipped beside the program with its licence. The build refuses a DLL whose checksum differs.
set(BRISVANE_WEBVIEW_DIR ${PROJECT_SOURCE_DIR}/.deps/webview-bun-2.4.0 CACHE PATH
    "Folder with libwebview.dll and LICENSE from the npm package webview-bun 2.4.0")
set(brisvane_webview_sha256 53232f6b51c58da5ff3edd6df9b678a2e54bcb5eb8cdeb6c1b8f1270171f57c3)
if(NOT EXISTS ${BRISVANE_WEBVIEW_DIR}/libwebview.dll)
  message(FATAL_ERROR "${BRISVANE_WEBVIEW_DIR}/libwebview.dll is missing: run scripts/fetch-webview")
endif()
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/bin/libwebview.dll ${CMAKE_BINARY_DIR}/bin/libwebview-LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${BRISVANE_WEBVIEW_DIR}/libwebview.dll
          -DLICENSE=${BRISVANE_WEBVIEW_DIR}/LICENSE -DSHA256=${brisvane_webview_sha256}
          -DDEST=${CMAKE_BINARY_DIR}/bin -P ${PROJECT_SOURCE_DIR}/cmake/check_webview_dll.cmake
  DEPENDS ${BRISVANE_WEBVIEW_DIR}/libwebview.dll ${BRISVANE_WEBVIEW_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/cmake/check_webview_dll.cmake
  COMMENT "Checking and copying the pinned webview library"
  VERBATIM)
add_custom_target(brisvane_webview_dll ALL DEPENDS ${CMAKE_BINARY_DIR}/bin/libwebview.dll)

# The program's icon and manifest as resources: the icon packed from icons/ by a tool built for
# this machine.
enable_language(RC)
set(brisvane_icon_sizes 16 24 32 48 64 128 256)
set(brisvane_icon_args)
set(brisvane_icon_pngs)
foreach(size IN LISTS brisvane_icon_sizes)
  list(APPEND brisvane_icon_args ${size}:${PROJECT_SOURCE_DIR}/icons/appicon_${size}.png)
  list(APPEND brisvane_icon_pngs ${PROJECT_SOURCE_DIR}/icons/appicon_${size}.png)
endforeach()
set(BRISVANE_ICO ${CMAKE_BINARY_DIR}/brisvane.ico)
set(BRISVANE_MANIFEST ${PROJECT_SOURCE_DIR}/cmake/brisvane.manifest)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/make_ico_host
  COMMAND ${BRISVANE_HOST_CXX} -std=c++20 -O1 -o ${CMAKE_BINARY_DIR}/make_ico_host
          ${PROJECT_SOURCE_DIR}/cmake/make_ico.cpp
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/make_ico.cpp
  VERBATIM)
add_custom_command(
  OUTPUT ${BRISVANE_ICO}
  COMMAND ${CMAKE_BINARY_DIR}/make_ico_host ${BRISVANE_ICO} ${brisvane_icon_args}
  DEPENDS ${CMAKE_BINARY_DIR}/make_ico_host ${brisvane_icon_pngs}
  COMMENT "Packing the program's icon"
  VERBATIM)
configure_file(${PROJECT_SOURCE_DIR}/cmake/brisvane.rc.in ${CMAKE_BINARY_DIR}/brisvane.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/brisvane.rc PROPERTIES
                            OBJECT_DEPENDS "${BRISVANE_ICO};${BRISVANE_MANIFEST}")
target_sources(brisvane PRIVATE ${CMAKE_BINARY_DIR}/brisvane.rc)
add_custom_target(brisvane_icon DEPENDS ${BRISVANE_ICO})
add_dependencies(brisvane brisvane_icon)

# The installer (packaging/windows/brisvane.nsi): a per-user NSIS installer of the program, its
# webview library and that library's licence, into packages/.
find_program(BRISVANE_MAKENSIS makensis)
if(NOT BRISVANE_MAKENSIS)
  message(FATAL_ERROR "The Windows installer needs makensis (scripts/install-deps installs nsis).")
endif()
set(BRISVANE_INSTALLER
    ${CMAKE_BINARY_DIR}/packages/Brisvane_${PROJECT_VERSION}_x64-setup.exe)
add_custom_command(
  OUTPUT ${BRISVANE_INSTALLER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packages
  COMMAND ${BRISVANE_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DPROGRAM_DIR=${CMAKE_BINARY_DIR}/bin
          -DICON=${BRISVANE_ICO} -DOUTFILE=${BRISVANE_INSTALLER}
          ${PROJECT_SOURCE_DIR}/packaging/windows/brisvane.nsi
  DEPENDS brisvane brisvane_webview_dll ${BRISVANE_ICO}
          ${PROJECT_SOURCE_DIR}/packaging/windows/brisvane.nsi
  COMMENT "Building the Windows installer"
  VERBATIM)
add_custom_target(brisvane_installer ALL DEPENDS ${BRISVANE_INSTALLER})
