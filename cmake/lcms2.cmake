# Little CMS 2 as the target zokap_lcms2: the system's library, or built from its sources where there is none.

set(ZOKAP_LCMS2_SOURCE "" CACHE PATH "Little CMS 2's sources, to build it and link it statically")

if(ZOKAP_LCMS2_SOURCE)
  file(GLOB sources ${ZOKAP_LCMS2_SOURCE}/src/*.c)
  if(NOT sources)
    message(FATAL_ERROR "No Little CMS sources in ${ZOKAP_LCMS2_SOURCE}. `scripts/build win32` fetches them.")
  endif()
  add_library(zokap_lcms2 STATIC ${sources})
  target_include_directories(zokap_lcms2 SYSTEM PUBLIC ${ZOKAP_LCMS2_SOURCE}/include)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
  add_library(zokap_lcms2 INTERFACE)
  target_link_libraries(zokap_lcms2 INTERFACE PkgConfig::LCMS2)
endif()
target_compile_definitions(zokap_lcms2 INTERFACE CMS_NO_REGISTER_KEYWORD)
