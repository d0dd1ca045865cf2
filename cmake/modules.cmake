# veks_module(NAME SOURCES file... [USES module...])
#
# The code of one folder, compiled once: its objects go into libveks.so, and as the archive veks_NAME into the tests.
function(veks_module name)
  cmake_parse_arguments(PARSE_ARGV 1 module "" "" "SOURCES;USES")
  list(TRANSFORM module_USES PREPEND veks_)
  add_library(veks_${name} STATIC EXCLUDE_FROM_ALL ${module_SOURCES})
  target_include_directories(veks_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(veks_${name} PUBLIC ${VEKS_ARITHMETIC_FLAGS} PRIVATE ${VEKS_LIBRARY_FLAGS})
  target_link_libraries(veks_${name} PUBLIC vekcore ${module_USES})
  set_property(GLOBAL APPEND PROPERTY VEKS_MODULES veks_${name})
endfunction()

# veks_unrolled_sources(file...)
#
# Marks sources whose kernels are thousands of inlined lambdas. Checking the scope of each temporary and the address
# behind each reference keeps them all in memory, and such a file then takes g++ many minutes under the sanitizers.
# Accesses to the arrays are still checked.
function(veks_unrolled_sources)
  if(VEKS_SANITIZE)
    set_source_files_properties(${ARGV} PROPERTIES COMPILE_OPTIONS
      "-fno-sanitize-address-use-after-scope;-fno-sanitize=null,alignment,object-size,pointer-overflow")
  endif()
endfunction()

# Joins every module declared so far into the shared library `name`.
function(veks_link_modules name)
  get_property(modules GLOBAL PROPERTY VEKS_MODULES)
  list(TRANSFORM modules REPLACE ".+" "$<TARGET_OBJECTS:\\0>" OUTPUT_VARIABLE objects)
  set(exports ${PROJECT_SOURCE_DIR}/cmake/exports.map)

  add_library(${name} SHARED ${objects})
  add_dependencies(${name} ${modules})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX LINK_DEPENDS ${exports}
                                           VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  target_link_libraries(${name} PUBLIC vekcore)
  target_link_options(${name} PRIVATE LINKER:--version-script=${exports},-Bsymbolic-functions,-z,relro,-z,now)
  if(NOT VEKS_SANITIZE)
    # Nothing runs when the library is loaded, and it does without the C++ run-time library.
    target_link_options(${name} PRIVATE -nostartfiles -static-libgcc LINKER:--as-needed,--no-undefined)
  endif()
endfunction()
