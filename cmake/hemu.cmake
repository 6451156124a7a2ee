# Shared settings and helpers for every target of the project.

# Sources are UTF-8; the program's texts live in the GBK code page (936) at run time.
if(MSVC)
  set(HEMU_CHARSET_FLAGS /utf-8 /execution-charset:.936)
  set(HEMU_WARNING_FLAGS /W4)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # clang encodes literals in UTF-8 only; its builds (the fuzz targets) run the portable parsers,
  # which treat bytes alike in any code page.
  set(HEMU_CHARSET_FLAGS -finput-charset=UTF-8)
  set(HEMU_WARNING_FLAGS -Wall -Wextra)
else()
  set(HEMU_CHARSET_FLAGS -finput-charset=UTF-8 -fexec-charset=GBK)
  set(HEMU_WARNING_FLAGS -Wall -Wextra)
endif()

# Applies the project's compile settings to one of its own targets.
function(hemu_target_settings target)
  target_compile_options(${target} PRIVATE ${HEMU_CHARSET_FLAGS} ${HEMU_WARNING_FLAGS})
  # The release toolchain's size settings (cmake/mingw-i686-release.cmake); the link-time
  # optimiser compiles the program again at the link.
  if(HEMU_SIZE_FLAGS)
    target_compile_options(${target} PRIVATE ${HEMU_SIZE_FLAGS})
    target_link_options(${target} PRIVATE ${HEMU_SIZE_FLAGS})
  endif()
  if(WIN32)
    # ANSI Win32 API throughout: the program's texts are code page 936 byte strings.
    target_compile_definitions(${target} PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
    if(MINGW)
      target_link_options(${target} PRIVATE -static)
    endif()
  endif()
endfunction()

# The layers: base/ below assoc/ and icons/, app/ above them. Includes name their folder
# ("assoc/item_path.h"), and a target sees only its own folder and those of the layers it links:
# each layer's include folder in the build tree holds one link, named like the layer, to its
# source folder. An include of a folder the layer may not use then fails to compile.
function(hemu_layer target layer)
  set(view ${PROJECT_BINARY_DIR}/layers/${layer})
  if(NOT EXISTS ${view}/${layer})
    file(MAKE_DIRECTORY ${view})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${view}/${layer} SYMBOLIC COPY_ON_ERROR)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${view})
  else()
    target_include_directories(${target} PUBLIC ${view})
  endif()
endfunction()

# GoogleTest: the host's packaged build natively, built from the packaged sources for Windows.
macro(hemu_require_gtest)
  if(NOT TARGET GTest::gtest_main)
    if(WIN32 AND CMAKE_CROSSCOMPILING)
      set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
      set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
      set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
      add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
      # Newer GoogleTest sources define these aliases themselves.
      if(NOT TARGET GTest::gtest_main)
        add_library(GTest::gtest ALIAS gtest)
        add_library(GTest::gtest_main ALIAS gtest_main)
      endif()
    else()
      find_package(GTest REQUIRED)
    endif()
  endif()
endmacro()

# A GoogleTest program; on Windows builds CTest runs it under Wine.
# hemu_test(NAME name SOURCES ... LIBS ... [LABELS ...] [GUI])
function(hemu_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  hemu_require_gtest()
  add_executable(${T_NAME} ${T_SOURCES})
  hemu_target_settings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(labels ${T_LABELS})
  if(WIN32)
    list(APPEND labels wine)
  else()
    list(APPEND labels native)
  endif()
  if(T_GUI)
    list(APPEND labels gui)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}"
                       ENVIRONMENT "HEMU_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()
