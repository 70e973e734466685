# The benchmark script's list against the benchmarks' build: the names
# `scripts/bench.sh --list` gives (what it runs when given no names) must be
# the benchmark programs bench/CMakeLists.txt makes, one bench_<name> for each
# bench/<name>.cpp, each once; and no other program made there may be named
# bench_*, as the script would take it for a benchmark. Nothing is built or
# run but the script's listing.
#   cmake -DSOURCE_DIR=<the source tree> -DBASH=<bash> -P CheckBenchList.cmake
cmake_minimum_required(VERSION 3.22)

set(lists_file ${SOURCE_DIR}/bench/CMakeLists.txt)
file(READ ${lists_file} lists)
# The rule the list below follows: a program bench_<stem> for each *.cpp file
# of bench/.
if(NOT lists MATCHES "file\\(GLOB bench_sources[^)]*/\\*\\.cpp\\)" OR
   NOT lists MATCHES "foreach\\(src \\$\\{bench_sources\\}\\)" OR
   NOT lists MATCHES "add_executable\\(bench_\\$\\{stem\\} \\$\\{src\\}\\)")
  message(FATAL_ERROR "bench/CMakeLists.txt no longer makes one bench_<stem> per bench/*.cpp: "
                      "this check and scripts/bench.sh must learn its new rule")
endif()
file(GLOB sources ${SOURCE_DIR}/bench/*.cpp)
set(expected)
foreach(source ${sources})
  get_filename_component(stem ${source} NAME_WE)
  list(APPEND expected ${stem})
endforeach()
list(SORT expected)

# Every other program of the file.
string(REGEX MATCHALL "add_executable\\([^ )]+" made "${lists}")
foreach(entry ${made})
  string(REGEX REPLACE "^add_executable\\(" "" target "${entry}")
  if(target STREQUAL "bench_\${stem}")
    continue()
  endif()
  if(target MATCHES "^bench_")
    message(FATAL_ERROR "bench/CMakeLists.txt makes ${target}, which is not a benchmark but is named like one")
  endif()
endforeach()

execute_process(COMMAND ${BASH} ${SOURCE_DIR}/scripts/bench.sh --list
                OUTPUT_VARIABLE listed RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "scripts/bench.sh --list failed (${status}): ${errors}")
endif()
string(STRIP "${listed}" listed)
string(REPLACE "\n" ";" listed "${listed}")
set(sorted ${listed})
list(SORT sorted)
set(unique ${listed})
list(REMOVE_DUPLICATES unique)
list(LENGTH listed listed_count)
list(LENGTH unique unique_count)
if(NOT listed_count EQUAL unique_count)
  message(FATAL_ERROR "scripts/bench.sh lists a benchmark twice: ${listed}")
endif()
if(NOT sorted STREQUAL expected)
  message(FATAL_ERROR "scripts/bench.sh runs\n  ${sorted}\nbut the benchmarks are\n  ${expected}")
endif()
list(LENGTH expected count)
message(STATUS "scripts/bench.sh runs the ${count} benchmarks")
