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

foreach(dir IN LISTS brisvane_library_dirs)
  add_subdirectory(${dir})
endforeach()
add_subdirectory(src/ui_assets)
add_subdirectory(src/shell)
add_subdirectory(tests/windows)
