# BLAKE3 from the BLAKE3 team's C implementation: a system libblake3 when
# pkg-config finds one (Debian testing and later), else a static library built
# here from the sources Debian 12 ships in librust-blake3-dev (never copied
# into this tree). Defines the target zelvo_blake3.
pkg_check_modules(BLAKE3 QUIET IMPORTED_TARGET libblake3)
if(BLAKE3_FOUND)
  add_library(zelvo_blake3 INTERFACE)
  target_link_libraries(zelvo_blake3 INTERFACE PkgConfig::BLAKE3)
  message(STATUS "BLAKE3: the system's libblake3 ${BLAKE3_VERSION}")
  return()
endif()

set(ZELVO_BLAKE3_SOURCE_DIR /usr/share/cargo/registry/blake3-1.3.1/c
    CACHE PATH "The BLAKE3 C sources (Debian package librust-blake3-dev)")
if(NOT EXISTS ${ZELVO_BLAKE3_SOURCE_DIR}/blake3.h)
  message(FATAL_ERROR "No BLAKE3 C sources in ${ZELVO_BLAKE3_SOURCE_DIR}: install "
                      "librust-blake3-dev (scripts/setup.sh), or a libblake3 that pkg-config finds")
endif()
set(blake3_dir ${ZELVO_BLAKE3_SOURCE_DIR})
add_library(zelvo_blake3 STATIC ${blake3_dir}/blake3.c ${blake3_dir}/blake3_dispatch.c
                                ${blake3_dir}/blake3_portable.c)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  # The dispatcher picks the widest of these the CPU has, at run time.
  enable_language(ASM)
  target_sources(zelvo_blake3 PRIVATE
    ${blake3_dir}/blake3_sse2_x86-64_unix.S ${blake3_dir}/blake3_sse41_x86-64_unix.S
    ${blake3_dir}/blake3_avx2_x86-64_unix.S ${blake3_dir}/blake3_avx512_x86-64_unix.S)
  set(blake3_where "x86-64 assembly for SSE2, SSE4.1, AVX2 and AVX-512")
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  target_sources(zelvo_blake3 PRIVATE ${blake3_dir}/blake3_neon.c)
  target_compile_definitions(zelvo_blake3 PRIVATE BLAKE3_USE_NEON=1)
  set(blake3_where "NEON")
else()
  target_compile_definitions(zelvo_blake3 PRIVATE BLAKE3_NO_SSE2 BLAKE3_NO_SSE41 BLAKE3_NO_AVX2
                                                  BLAKE3_NO_AVX512)
  set(blake3_where "portable C only")
endif()
target_include_directories(zelvo_blake3 SYSTEM PUBLIC ${blake3_dir})
# Optimised in every build type, as its authors build it; warnings, sanitizers
# and hardening as for our own code.
target_compile_options(zelvo_blake3 PRIVATE $<$<COMPILE_LANGUAGE:C>:-O3>)
target_link_libraries(zelvo_blake3 PRIVATE zelvo_options)
message(STATUS "BLAKE3: built from ${blake3_dir} (${blake3_where})")
