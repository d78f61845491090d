# Build helpers. A module is one folder with one public header named after it
# (engine/physics/physics.h); its target is the folder path with "_" for "/"
# (engine_physics). Internal modules are linked whole, so that the static
# registrations of components, assets and solvers in each file survive the link.

set(DW_WARNINGS -Wall -Wextra)
if(DW_WERROR)
  list(APPEND DW_WARNINGS -Werror)
endif()

add_library(dw_options INTERFACE)
target_compile_options(dw_options INTERFACE ${DW_WARNINGS})
target_include_directories(dw_options INTERFACE ${PROJECT_SOURCE_DIR})
# glm's vector layout must be the same in every file.
target_compile_definitions(dw_options INTERFACE GLM_FORCE_XYZW_ONLY)
if(DW_SANITIZE)
  target_compile_options(dw_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(dw_options INTERFACE -fsanitize=address,undefined)
endif()
if(DW_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "DW_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
  endif()
  # Every module gets the fuzzer's coverage counters; only the harness
  # programs link the fuzzer's main (tests/fuzz).
  # Template bodies are checked when used, as gcc does: the engine's field
  # codecs name GameObject before its header is complete.
  target_compile_options(dw_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined -fdelayed-template-parsing)
  target_link_options(dw_options INTERFACE -fsanitize=address,undefined)
endif()

# clang 14 cannot emit coverage counters or UndefinedBehaviorSanitizer
# checks in some coroutine bodies ("Cannot represent a difference across
# sections"); files with coroutines build with AddressSanitizer alone, so
# the readers, which have none, keep every check and guide the fuzzer.
function(dw_fuzz_skip_coroutine_coverage)
  foreach(src IN LISTS ARGN)
    file(READ ${src} text)
    if(text MATCHES "co_(return|await|yield)")
      set_property(SOURCE ${src} APPEND PROPERTY COMPILE_OPTIONS
                   -fno-sanitize=undefined -fno-sanitize-coverage=inline-8bit-counters,indirect-calls,trace-cmp,pc-table)
    endif()
  endforeach()
endfunction()

function(dw_module_name out dir)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  string(REPLACE "/" "_" name "${rel}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# dw_module(DEPS <internal modules> LIBS <outside targets>)
# Called from the module's own CMakeLists.txt; sources are every .cpp below it.
function(dw_module)
  cmake_parse_arguments(M "" "" "DEPS;LIBS" ${ARGN})
  dw_module_name(name ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    message(WARNING "module ${name} has no sources yet")
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  if(DW_FUZZ)
    dw_fuzz_skip_coroutine_coverage(${srcs})
  endif()
  target_link_libraries(${name} PUBLIC dw_options ${M_LIBS} ${M_DEPS})
  set_property(TARGET ${name} PROPERTY DW_INTERNAL_DEPS ${M_DEPS})
  set_property(GLOBAL APPEND PROPERTY DW_ALL_MODULES ${name})
endfunction()

# Every module defined so far (the game and the benchmarks link them all).
function(dw_all_modules out)
  get_property(all GLOBAL PROPERTY DW_ALL_MODULES)
  set(${out} ${all} PARENT_SCOPE)
endfunction()

function(dw_collect_deps out)
  set(seen ${${out}})
  foreach(mod IN LISTS ARGN)
    if(NOT mod IN_LIST seen)
      list(APPEND seen ${mod})
      if(TARGET ${mod})
        get_property(deps TARGET ${mod} PROPERTY DW_INTERNAL_DEPS)
        dw_collect_deps(seen ${deps})
      endif()
    endif()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Links internal modules and everything they depend on, each whole and once,
# into an executable. Call it after every module is defined (app, tests, bench).
function(dw_link target)
  set(all "")
  dw_collect_deps(all ${ARGN})
  set(items "-Wl,--whole-archive")
  foreach(dep IN LISTS all)
    if(TARGET ${dep})
      list(APPEND items "$<TARGET_FILE:${dep}>")
    endif()
  endforeach()
  list(APPEND items "-Wl,--no-whole-archive")
  # The plain names after the whole archives bring each module's usage
  # requirements and outside libraries; ld takes nothing twice from an archive.
  target_link_libraries(${target} PRIVATE ${items} ${all})
endfunction()

# Environment every test and tool run shares: no display, no sound card, no
# shader cache in the home folder, the packaged assets of this build, and an
# URL opener that opens nothing, so no test starts a browser.
set(DW_TEST_ENV
  "SDL_VIDEODRIVER=offscreen"
  "DOODLEWICK_URL_OPENER=true"
  "SDL_AUDIODRIVER=dummy"
  "MESA_SHADER_CACHE_DISABLE=true"
  "DOODLEWICK_ASSETS=${DW_ASSETS_OUT}"
  "ASAN_OPTIONS=detect_leaks=0")

# dw_test(DEPS <internal modules> LIBS <outside targets>)
# One GoogleTest program per test folder, tests/engine/core -> test_engine_core.
function(dw_test)
  cmake_parse_arguments(T "" "" "DEPS;LIBS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "test_${rel}")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()  # a test folder still being written
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE dw_options GTest::gtest_main GTest::gmock ${T_LIBS})
  dw_link(${name} ${T_DEPS})
  # The shared test library, after the whole archives so that its own needs
  # (the engine core, the store) resolve against them when a test names them.
  target_link_libraries(${name} PRIVATE tests_support)
  add_dependencies(${name} dw_assets)
  # Each test runs through `env` with the shared environment; ctest's own
  # ENVIRONMENT property loses every entry but the first on this path.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR env ${DW_TEST_ENV})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    # The program's name as label, so a part of the suite runs with ctest -L.
    PROPERTIES TIMEOUT 300 LABELS ${name})
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in
# name order, so a new module or mini-game needs no edit of a central list.
# dw_add_subfolders(FIRST <names>) adds those first (a library the others link).
function(dw_add_subfolders)
  cmake_parse_arguments(S "" "" "FIRST" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  list(REMOVE_ITEM children ${S_FIRST})
  foreach(child IN LISTS S_FIRST children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
