# Compile settings shared by every target of the project.
add_library(kovra_settings INTERFACE)
target_compile_features(kovra_settings INTERFACE cxx_std_20)
# KOVRA_WERROR: a compiler warning fails the build. -Wshadow holds outside tests/ only: there the
# `info` of every parameterised suite's name generator shadows that of GoogleTest's macro around it.
option(KOVRA_WERROR "Treat compiler warnings as errors" ON)
set(kovra_in_tests "$<PATH:IS_PREFIX,${CMAKE_SOURCE_DIR}/tests,$<TARGET_PROPERTY:SOURCE_DIR>>")
target_compile_options(kovra_settings INTERFACE -Wall -Wextra -Wnon-virtual-dtor
  $<$<NOT:${kovra_in_tests}>:-Wshadow> $<$<BOOL:${KOVRA_WERROR}>:-Werror>)
target_compile_definitions(kovra_settings INTERFACE
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  KOVRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

# kovra_add_part(name SOURCES... [PUBLIC_DIRS dirs...] [PRIVATE_DIRS dirs...] LINKS parts-and-libs...):
# one part of libKovraFrame, an object library. Its public include folder is its own folder (or
# PUBLIC_DIRS); it sees only the include folders of the parts it links, so a part cannot include a
# header of a part above it or beside it. KovraFrame is made of every part's objects.
function(kovra_add_part name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DIRS;PRIVATE_DIRS;LINKS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  # moc runs as an ordinary build step here: automoc's objects of an object library do not reach
  # the library made from it.
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  set(moc_headers)
  foreach(src ${ARG_SOURCES})
    if(src MATCHES "\\.h$")
      file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${src} qobject REGEX "Q_OBJECT")
      if(qobject)
        list(APPEND moc_headers ${CMAKE_CURRENT_SOURCE_DIR}/${src})
      endif()
    endif()
  endforeach()
  if(moc_headers)
    qt_wrap_cpp(mocs ${moc_headers} TARGET ${name})
    target_sources(${name} PRIVATE ${mocs})
  endif()
  if(NOT ARG_PUBLIC_DIRS)
    set(ARG_PUBLIC_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  target_include_directories(${name} PUBLIC ${ARG_PUBLIC_DIRS})
  if(ARG_PRIVATE_DIRS)
    target_include_directories(${name} PRIVATE ${ARG_PRIVATE_DIRS})
  endif()
  target_link_libraries(${name} PUBLIC kovra_settings ${ARG_LINKS})
  set_property(GLOBAL APPEND PROPERTY KOVRA_FRAME_PARTS ${name})
endfunction()

# kovra_add_gtest(name SOURCES... LIBS ...): one GoogleTest binary, discovered by CTest,
# run on Qt's offscreen platform.
function(kovra_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kovra_settings ${ARG_LIBS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KOVRA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# KOVRA_SANITIZE: every target of the tree built and linked with AddressSanitizer and
# UndefinedBehaviorSanitizer; undefined behaviour stops the program as an address error does, so
# that a report cannot scroll past in a passing test.
option(KOVRA_SANITIZE "Build with -fsanitize=address,undefined" OFF)
# -O1 -g1, after the build type's flags, is the level the sanitizers are documented at and keeps the
# file and line of every frame of a report; it compiles in half the time of -O2 -g, which counts on
# a two-core machine running the whole test command.
if(KOVRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
    -O1 -g1)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# KOVRA_FUZZERS (clang only): the tree instrumented for libFuzzer, with address and undefined
# behaviour checks, and the fuzz targets of tests/fuzz built (tools/fuzz/README.md).
option(KOVRA_FUZZERS "Build the libFuzzer targets (clang)" OFF)
if(KOVRA_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
