# Compiler settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

add_compile_options(-Wall -Wextra)
# GCC 12's -Wrestrict misfires inside libstdc++'s own std::string code when
# a literal is joined to a temporary string ("x" + std::string(...)) and
# inlined at -O2 (GCC bug 105329): it reports an overlap of 2^63 bytes that
# cannot happen. Later GCCs and clang do not report it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()

# The program's own code builds without warnings; CI's build makes each a
# failure (scripts/test.sh), so that a new one does not land.
option(VELTRANO_WERROR "Treat the program's warnings (src/) as errors" OFF)

if(VELTRANO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Where the tests find their fixtures.
set(VELTRANO_TEST_DATA_DIR "${PROJECT_SOURCE_DIR}/tests/data")

# The rooms below a room: what it may include and links with, from the list
# in src/CMakeLists.txt (VELTRANO_ROOMS), direct dependencies only.
function(veltrano_room_depends name out)
  get_property(rooms GLOBAL PROPERTY VELTRANO_ROOMS)
  foreach(entry ${rooms})
    if(entry MATCHES "^${name}:(.*)$")
      string(REPLACE "," ";" below "${CMAKE_MATCH_1}")
      set(${out} ${below} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${name} is not among the rooms of src/CMakeLists.txt")
endfunction()

# Declares the static library of one subsystem (a room under src/) from every
# .cpp/.c file in the calling folder, linked with the rooms below it
# (veltrano_room_depends) and DEPENDS. A subsystem that has no sources yet is
# an interface library, so the libraries above it link the same way before
# and after it grows.
function(veltrano_subsystem name)
  cmake_parse_arguments(S "" "" "DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  veltrano_room_depends(${name} below)
  list(PREPEND S_DEPENDS ${below})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${S_DEPENDS} PRIVATE ${S_PRIVATE_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${S_DEPENDS})
  endif()
endfunction()
