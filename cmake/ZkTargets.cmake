# Common flags and the small functions every folder uses.
#
#   zk_add_library(<name> [GLOB_DIR <dir>] LIBS <libs...>)
#       one static library from the *.cpp/*.h/*.ui files of the current folder
#   zk_add_test(<name> LIBS <libs...> [GUI] [THREADED] [PEERS mariadb ftp ...] [SOURCES ...])
#       one GoogleTest program from the *.cpp files of the current folder,
#       each of its tests registered with ctest; THREADED: the program runs
#       threads, so it also runs under ThreadSanitizer (zk_threaded_test)
#   zk_threaded_test(<name>)
#       names a test program that runs threads: the ThreadSanitizer pass
#       builds and runs every program listed in threaded-tests.txt
#   zk_subdirectories()
#       adds every sub-folder that has a CMakeLists.txt, in name order

add_library(zk_flags INTERFACE)
target_compile_options(zk_flags INTERFACE -Wall -Wextra)
if(ZK_WERROR)
  target_compile_options(zk_flags INTERFACE -Werror)
endif()
target_compile_definitions(zk_flags INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)
if(ZK_SANITIZE_THREAD)
  target_compile_options(zk_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(zk_flags INTERFACE -fsanitize=thread)
endif()
if(ZK_SANITIZE)
  target_compile_options(zk_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(zk_flags INTERFACE -fsanitize=address,undefined)
endif()
if(ZK_FUZZ)
  # coverage for libFuzzer in every library a fuzz target links
  target_compile_options(zk_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()

function(zk_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

function(zk_add_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT srcs AND NOT ARG_SOURCES)
    return() # a folder whose code has not been written yet
  endif()
  add_library(${name} STATIC ${srcs} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC zk_flags ${ARG_LIBS})
endfunction()

set(ZK_TEST_DATA_DIR ${CMAKE_SOURCE_DIR}/tests/data)
set(ZK_TEST_ARTIFACT_DIR ${CMAKE_BINARY_DIR}/test-artifacts)
file(MAKE_DIRECTORY ${ZK_TEST_ARTIFACT_DIR})

# Scratch folders of the test peers: short paths (a unix socket path has a
# length limit) that differ per build tree, so two builds can test at once.
string(MD5 _zk_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_zk_build_hash}" 0 10 _zk_build_hash)
set(ZK_PEER_ROOT /tmp/zk-peers-${_zk_build_hash})
set(ZK_MYSQL_SOCKET ${ZK_PEER_ROOT}/mariadb/mysqld.sock)

set(ZK_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "LC_ALL=C.UTF-8"
  "LANG=C.UTF-8"
  "TZ=Europe/Berlin"
  "ZK_TEST_DATA_DIR=${ZK_TEST_DATA_DIR}"
  "ZK_TEST_ARTIFACT_DIR=${ZK_TEST_ARTIFACT_DIR}"
  "ZK_PEER_ROOT=${ZK_PEER_ROOT}"
  "MYSQL_UNIX_PORT=${ZK_MYSQL_SOCKET}"
  "ZK_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}"
  "ZK_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")

# The environment of the test programs that run under umockdev-wrapper.
# umockdev's test bed answers the device's calls on a GLib worker thread of
# its own, wholly inside libraries that are not built with ThreadSanitizer
# (umockdev, GLib): its hand-overs with the test's thread have no function
# of ours to name, so for these programs ThreadSanitizer leaves out what
# those libraries do among themselves. The report that made it necessary:
#   data race (libumockdev.so.0)
#   Atomic read of size 1 by thread T1 'umockdev-testbed-worker':
#     #0 pthread_mutex_lock  #1 <null> (libumockdev.so.0)
#   Previous write of size 8 by main thread:
#     #0 malloc  #1 TestBody tests/tqvhostusb/TqvHostUsbTest.cpp:112
# The test bed's worker is running when a test starts tqvhost, whose child
# execs at once: ThreadSanitizer would end the child ("starting new threads
# after multi-threaded fork is not supported").
set(ZK_USB_EMULATOR_ENV ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:verify_asan_link_order=0
  TSAN_OPTIONS=ignore_noninstrumented_modules=1:die_after_fork=0)

# The test programs set this environment themselves (tests/common/TestEnv.h),
# so a test program runs the same under ctest and when started by hand.
set(_zk_env_lines "")
foreach(entry IN LISTS ZK_TEST_ENV)
  string(APPEND _zk_env_lines "    \"${entry}\",\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/generated/TestEnv.h.in
  "#pragma once\n// generated by cmake/ZkTargets.cmake\nstatic const char *const kTestEnvironment[] = {\n${_zk_env_lines}    nullptr,\n};\n")
configure_file(${CMAKE_BINARY_DIR}/generated/TestEnv.h.in ${CMAKE_BINARY_DIR}/generated/TestEnv.h COPYONLY)

# A test's time-out in seconds, multiplied by ZK_TEST_TIMEOUT_SCALE of the
# configuring environment (a number such as 2 or 1.5; the tests' own waits
# read the same variable at run time), for a machine slower than usual.
function(zk_scaled_timeout out seconds)
  set(scale "$ENV{ZK_TEST_TIMEOUT_SCALE}")
  if(scale MATCHES "^([0-9]+)(\\.([0-9]))?")
    set(tenths "${CMAKE_MATCH_1}${CMAKE_MATCH_3}")
    if(NOT CMAKE_MATCH_3)
      set(tenths "${CMAKE_MATCH_1}0")
    endif()
    if(tenths GREATER 10)
      math(EXPR seconds "${seconds} * ${tenths} / 10")
    endif()
  endif()
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

function(zk_add_test name)
  cmake_parse_arguments(ARG "GUI;THREADED" "TIMEOUT" "LIBS;PEERS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT srcs AND NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${srcs} ${ARG_SOURCES})
  if(ARG_THREADED)
    zk_threaded_test(${name})
  endif()
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE zk_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE zk_testmain)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # One fixture per test program, set up by every peer it needs: a list
  # does not survive gtest_discover_tests' PROPERTIES, a single name does.
  # The peers' start and stop tests are made last (zk_define_peers).
  set(fixtures "")
  if(ARG_PEERS)
    set(fixtures fixture_${name})
    foreach(peer IN LISTS ARG_PEERS)
      set_property(GLOBAL APPEND PROPERTY ZK_PEER_FIXTURES_${peer} ${fixtures})
      set_property(GLOBAL APPEND PROPERTY ZK_PEERS_USED ${peer})
    endforeach()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  zk_scaled_timeout(ARG_TIMEOUT ${ARG_TIMEOUT})
  set(properties TIMEOUT ${ARG_TIMEOUT} LABELS ${name})
  if(fixtures)
    list(APPEND properties FIXTURES_REQUIRED ${fixtures})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${properties})
endfunction()

# Stands in for a test program that cannot be built because a package of
# scripts/packages.txt is missing: a test that fails and names the package.
function(zk_missing_package_test name packages)
  add_test(NAME ${name}_missing_packages
    COMMAND sh -c "echo '${name} could not be built: install the Debian packages ${packages} (scripts/setup does)' >&2; exit 1")
  set_tests_properties(${name}_missing_packages PROPERTIES LABELS ${name})
endfunction()

function(zk_threaded_test name)
  set_property(GLOBAL APPEND PROPERTY ZK_THREADED_TESTS ${name})
endfunction()

# A test peer: a script "<script> start|stop <scratch folder>" that starts a
# server in the background and waits until it answers, or stops it and
# removes the folder. Tests name it in zk_add_test(... PEERS <name>).
function(zk_add_peer name script)
  set_property(GLOBAL APPEND PROPERTY ZK_PEERS ${name})
  set_property(GLOBAL PROPERTY ZK_PEER_SCRIPT_${name} ${script})
endfunction()

# Called once after every test folder: the start and stop tests of each
# peer, set up for every test program that named it.
function(zk_define_peers)
  # the list of threaded test programs, for the ThreadSanitizer pass
  get_property(threaded GLOBAL PROPERTY ZK_THREADED_TESTS)
  list(SORT threaded)
  list(JOIN threaded "\n" threaded_lines)
  file(WRITE ${CMAKE_BINARY_DIR}/threaded-tests.txt "${threaded_lines}\n")
  get_property(peers GLOBAL PROPERTY ZK_PEERS)
  get_property(used GLOBAL PROPERTY ZK_PEERS_USED)
  foreach(peer IN LISTS used)
    if(NOT peer IN_LIST peers)
      message(FATAL_ERROR "unknown test peer ${peer}")
    endif()
  endforeach()
  foreach(name IN LISTS peers)
    get_property(script GLOBAL PROPERTY ZK_PEER_SCRIPT_${name})
    get_property(fixtures GLOBAL PROPERTY ZK_PEER_FIXTURES_${name})
    add_test(NAME peer_${name}_start COMMAND ${script} start ${ZK_PEER_ROOT}/${name})
    set_tests_properties(peer_${name}_start PROPERTIES
      FIXTURES_SETUP "peer_${name};${fixtures}" TIMEOUT 180 ENVIRONMENT "${ZK_TEST_ENV}" LABELS peers)
    add_test(NAME peer_${name}_stop COMMAND ${script} stop ${ZK_PEER_ROOT}/${name})
    set_tests_properties(peer_${name}_stop PROPERTIES
      FIXTURES_CLEANUP "peer_${name};${fixtures}" TIMEOUT 60 ENVIRONMENT "${ZK_TEST_ENV}" LABELS peers
      DEPENDS peer_${name}_start)
  endforeach()
endfunction()
include(ZkComponents)
