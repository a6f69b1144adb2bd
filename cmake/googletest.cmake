# GoogleTest for the C++ tests: the installed package, or, when VORNIX_GTEST_SOURCE names a
# GoogleTest source tree (Debian's /usr/src/googletest), built from it with the project's own
# compiler. A cross build needs the latter: the installed libraries are for the build machine.
if(TARGET GTest::gtest)
  return()
endif()
set(VORNIX_GTEST_SOURCE "" CACHE PATH "GoogleTest sources to build instead of the installed package")
if(VORNIX_GTEST_SOURCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${VORNIX_GTEST_SOURCE}" "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()
