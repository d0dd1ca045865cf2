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

# The floating-point flags that a call leaves raised are part of its result, and the code, not a switch, keeps them:
# g++ keeps -ftrapping-math by default and never runs early an operation that may raise a flag, while clang 16 assumes
# that nobody reads them and makes a division or a compare ahead of the branch that guards it. clang's
# -ffp-exception-behavior=maytrap asks for g++'s rule, but it is not used. Timed against the same clang build without
# it over every export at 23, 64, 100 and 1777 elements (4040 rows), it left the build 2 % slower in the geometric mean
# and 37 rows more than 1.5 times slower, the complex thresholds and Bartlett windows among them, up to 2.3 times
# (three runs of the slowest 46 exports: 31 rows beyond 1.5, 97 beyond 1.25); nor did it make the flags those of g++.
# Where a flag depends on the order of the operations, the source fixes that order.

# Results are defined to the last bit, so the compiler must not fuse anything that the source does not.
set(VEKS_ARITHMETIC_FLAGS -mavx2 -mfma -ffp-contract=off -fno-math-errno)

# Every function starts a 64-byte line, so that a kernel runs as fast wherever the linker puts it: without that, any
# change moved the code of everything linked after it, and byte-identical minimum and maximum loops ran 1.8 times
# slower for starting 48 bytes further on. A loop starts a 64-byte line only where at most 31 bytes of padding get it
# there, and a 16-byte one otherwise, because the padding in front of a loop runs on every entry into it: with every
# loop on 64 bytes whatever the padding, AddC_32s_ISfs at 100 elements ran at 0.65 of an older build, and at 1.0 with
# this. Timed over every export at 23, 64, 100 and 1777 elements against that build (4040 rows, two passes), this left
# 139 and 143 rows more than 5 % slower; every loop on 64 bytes left 165 and 161, functions alone 156 and 189, a skip
# of at most 15 bytes 168 and 163, and no flag 185 and 161. Its geometric mean, 1.026, is level with the best of them,
# and it adds 2.7 % of code against 5 % for every loop on 64. The README's Speed section gives the noise of two copies
# of one build, and how far a build with these flags moves against itself when its code is moved. clang 16 takes no
# maximum skip, so its loops keep their own 16-byte alignment.
set(VEKS_PLACEMENT_FLAGS -falign-functions=64 $<$<CXX_COMPILER_ID:GNU>:-falign-loops=64:32:16>)

# A frame larger than a page touches each of its pages in turn as it grows, so that on a stack too short for it the call
# meets the guard page and faults. Without this, the fast transforms' 16 KiB scratch was taken by one move of the stack
# pointer that jumped the guard page and wrote into whatever lies below it: another thread's stack or the heap, with no
# fault at all for some lengths. It costs a store a page on those frames alone. Both compilers have the flag.
set(VEKS_STACK_FLAGS -fstack-clash-protection)

# -Wmissing-declarations catches an export whose definition has drifted from its prototype.
set(VEKS_LIBRARY_FLAGS ${VEKS_PLACEMENT_FLAGS} ${VEKS_STACK_FLAGS} -fno-exceptions -fno-rtti -fvisibility=hidden -fno-semantic-interposition -Wmissing-declarations)
