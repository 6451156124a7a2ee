# The release package: HemuFileAssoc-<version>-win32.zip holding the program file and the user
# guide as GBK text, named with the project's version, and the test that unpacks and starts it.
# Made on a POSIX build machine (tools/package.sh, the release preset).

if(NOT CMAKE_HOST_UNIX)
  message(FATAL_ERROR "The release package is made on a POSIX build machine")
endif()

set(HEMU_PACKAGE_DIR ${PROJECT_SOURCE_DIR}/build/package CACHE PATH
    "Where the release package is written")
set(package_zip ${HEMU_PACKAGE_DIR}/HemuFileAssoc-${PROJECT_VERSION}-win32.zip)
set(package_files ${PROJECT_BINARY_DIR}/package)
set(guide_source ${PROJECT_SOURCE_DIR}/docs/使用说明.md)
set(guide_text ${package_files}/使用说明.txt)

add_custom_command(OUTPUT ${guide_text}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${package_files}
  COMMAND ${PROJECT_SOURCE_DIR}/tools/guide_text.sh ${guide_source} ${guide_text}
  DEPENDS ${guide_source} ${PROJECT_SOURCE_DIR}/tools/guide_text.sh
  COMMENT "Writing the user guide as GBK text")

set(zip_source ${PROJECT_SOURCE_DIR}/tools/make_package_zip.cpp)
find_program(HEMU_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(zip_maker ${PROJECT_BINARY_DIR}/make_package_zip)
add_custom_command(OUTPUT ${zip_maker}
  COMMAND ${HEMU_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -o ${zip_maker} ${zip_source}
  DEPENDS ${zip_source}
  COMMENT "Building the package writer")

add_custom_command(OUTPUT ${package_zip}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${HEMU_PACKAGE_DIR}
  COMMAND ${zip_maker} ${package_zip} HemuFileAssoc.exe=$<TARGET_FILE:HemuFileAssoc>
          使用说明.txt=${guide_text}
  DEPENDS ${zip_maker} ${guide_text} HemuFileAssoc
  COMMENT "Packing ${package_zip}")
add_custom_target(release_package DEPENDS ${package_zip})

add_test(NAME release_package_test
  COMMAND ${PROJECT_SOURCE_DIR}/tests/package/package_test.sh ${package_zip} ${PROJECT_VERSION}
          $<TARGET_FILE:HemuFileAssoc>)
set_tests_properties(release_package_test PROPERTIES
  LABELS "wine;gui;package" ENVIRONMENT "HEMU_BUILD_DIR=${PROJECT_BINARY_DIR}" TIMEOUT 600)
