# The Windows build: host/core and its tests, against the target's own GoogleTest built
# from Debian's sources. nlohmann-json is header-only; its headers are copied aside so
# that the build never sees the rest of the build machine's /usr/include.
find_path(NIVRA_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY "${NIVRA_NLOHMANN_INCLUDE}/nlohmann" DESTINATION "${CMAKE_BINARY_DIR}/third-party/include")
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE "${CMAKE_BINARY_DIR}/third-party/include")
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# The programs run with no DLLs beside them: zlib is linked from its static archive.
set(ZLIB_USE_STATIC_LIBS ON)
add_subdirectory(host/core)

if(NIVRA_BUILD_TESTS)
  set(NIVRA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${NIVRA_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  enable_testing()
  add_subdirectory(host/tests)
endif()
