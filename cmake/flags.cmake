# The compiler settings that every folder shares.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "The kind of build" FORCE)
endif()

set(CMAKE_C_STANDARD 99)
set(CMAKE_C_EXTENSIONS OFF)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# Trees whose flags agree, as those of the release, test and bench builds do, share their objects through the cache.
find_program(VEKS_CCACHE ccache)
foreach(language C CXX)
  if(VEKS_CCACHE AND NOT CMAKE_${language}_COMPILER_LAUNCHER)
    set(CMAKE_${language}_COMPILER_LAUNCHER ${VEKS_CCACHE})
  endif()
endforeach()

# -Wpsabi is about passing arrays of vectors between separately built code, which no interface here does.
add_compile_options(-Wall -Wextra -Wno-psabi $<$<BOOL:${VEKS_WERROR}>:-Werror>)

if(VEKS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Results are defined to the last bit, so the compiler must not fuse anything that the source does not.
set(VEKS_ARITHMETIC_FLAGS -mavx2 -mfma -ffp-contract=off -fno-math-errno)

# Every function and every loop starts a 64-byte line, so that a kernel runs as fast wherever the linker puts it. A
# short hot loop that straddles two lines can run at half speed, and without this any change moved the loops of
# everything linked after it: byte-identical minimum and maximum loops ran 1.8 times slower for starting 48 bytes
# further on. It costs about 4 % more code. Both compilers honour both flags.
set(VEKS_PLACEMENT_FLAGS -falign-functions=64 -falign-loops=64)

# A frame larger than a page touches each of its pages in turn as it grows, so that on a stack too short for it the call
# meets the guard page and faults. Without this, the fast transforms' 16 KiB scratch was taken by one move of the stack
# pointer that jumped the guard page and wrote into whatever lies below it: another thread's stack or the heap, with no
# fault at all for some lengths. It costs a store a page on those frames alone. Both compilers have the flag.
set(VEKS_STACK_FLAGS -fstack-clash-protection)

# -Wmissing-declarations catches an export whose definition has drifted from its prototype.
set(VEKS_LIBRARY_FLAGS ${VEKS_PLACEMENT_FLAGS} ${VEKS_STACK_FLAGS} -fno-exceptions -fno-rtti -fvisibility=hidden -fno-semantic-interposition -Wmissing-declarations)
