# The kinds of target that the project is made of.

# zokap_layer(NAME [USES layer...] SOURCES file...): one folder of src/, as the static library zokap_NAME.
function(zokap_layer name)
  cmake_parse_arguments(ARG "" "" "USES;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(CONFIGURE OUTPUT empty.cpp CONTENT "")
    set(ARG_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
  endif()
  list(TRANSFORM ARG_USES PREPEND zokap_)
  add_library(zokap_${name} STATIC ${ARG_SOURCES})
  target_include_directories(zokap_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(zokap_${name} PUBLIC zokap_headers ${ARG_USES} PRIVATE zokap_module_code)
endfunction()

# zokap_module(NAME SOURCES file...): a filter module, NAME.DLL in capitals or libNAME.so, that shows only its exports.
function(zokap_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zokap_headers zokap_module_code)
  if(WIN32)
    string(TOUPPER ${name} file)
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${file} SUFFIX .DLL)
    target_link_options(${name} PRIVATE LINKER:--kill-at LINKER:--dynamicbase LINKER:--nxcompat)
  else()
    target_link_options(${name} PRIVATE LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/exports.map LINKER:-Bsymbolic)
    # The landing pads take the C runtime's personality routine (posix/personality.cpp).
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/posix/personality.cpp)
    if(NOT ZOKAP_SANITIZERS)
      # Without the C++ runtime, whose static constructors, thread-local data and heap an unloading would not give back,
      # and with no undefined symbol, so that nothing that would need it can be linked in. The sanitizers' runtimes
      # come with the default libraries.
      target_link_options(${name} PRIVATE -nodefaultlibs LINKER:--no-undefined LINKER:--as-needed)
      target_link_libraries(${name} PRIVATE m c gcc_s gcc)
    endif()
  endif()
endfunction()

# zokap_test(NAME SOURCES file... [NATIVE file...]): the program NAME_test, linked with the layer of that name if there is
# one. NATIVE files use threads or outside tools, and are left out of the Windows build, which runs under emulation.
function(zokap_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;NATIVE" ${ARGN})
  add_executable(${name}_test ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/main.cpp)
  if(NOT WIN32)
    target_sources(${name}_test PRIVATE ${ARG_NATIVE})
  endif()
  target_link_libraries(${name}_test PRIVATE zokap_test_support $<TARGET_NAME_IF_EXISTS:zokap_${name}>)
  # Tests spend their time in the layers, and compile twice as fast like this.
  target_compile_options(${name}_test PRIVATE -O1)
  add_test(NAME ${name} COMMAND ${name}_test --gtest_brief=1)
  if(CMAKE_CROSSCOMPILING) # scripts/wine32 may lose the exit code
    set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "  PASSED  " FAIL_REGULAR_EXPRESSION ": Failure|  FAILED  ")
  endif()
endfunction()
