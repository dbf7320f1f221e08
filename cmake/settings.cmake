# How everything in the project is compiled.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

find_program(CCACHE ccache)
if(CCACHE AND PROJECT_IS_TOP_LEVEL AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()

# Both targets must compute the same floating-point results, so no operations are fused.
add_compile_options(-ffp-contract=off)

if(WIN32)
  set(ZOKAP_SYSTEM win32)
  # A host may call with a stack aligned to 4 bytes, and GCC cannot align one to the 32 that AVX2 spills need.
  add_compile_options(-msse2 -mfpmath=sse -mstackrealign -Wa,-muse-unaligned-vector-move)
  add_link_options(-static)
else()
  set(ZOKAP_SYSTEM posix)
endif()

if(ZOKAP_SANITIZERS)
  add_compile_options(-fsanitize=${ZOKAP_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=${ZOKAP_SANITIZERS})
endif()

add_library(zokap_headers INTERFACE)
target_include_directories(zokap_headers INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
)

add_library(zokap_warnings INTERFACE)
target_compile_options(zokap_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wcast-qual
  -Wno-missing-field-initializers # fields left out of a designated initialiser are meant to be zero
  $<$<BOOL:${ZOKAP_WARNINGS_AS_ERRORS}>:-Werror>
)

# For code that runs inside the host's process.
add_library(zokap_module_code INTERFACE)
target_link_libraries(zokap_module_code INTERFACE zokap_warnings)
target_compile_definitions(zokap_module_code INTERFACE ZOKAP_BUILDING)
# The module throws nothing, but on POSIX systems a host's callback may end its thread with pthread_exit, or be
# cancelled, and the C library then unwinds the thread through the module. Only code built with unwinding tables and
# landing pads runs the owners' destructors on the way, which give back the memory, the files and the count of threads
# inside the module. Windows ends a thread without unwinding it, and there the landing pads would cost time.
if(WIN32)
  target_compile_options(zokap_module_code INTERFACE -fno-exceptions)
else()
  target_compile_options(zokap_module_code INTERFACE -fexceptions)
endif()
target_compile_options(zokap_module_code INTERFACE -fno-rtti -fno-threadsafe-statics)
