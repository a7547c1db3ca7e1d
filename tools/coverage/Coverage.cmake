# What the game's own programs run, counted by clang's source coverage (`make coverage`).
# The game's libraries and its three programs are instrumented; every other program of the tree
# (the tests, the tools) links the same libraries but never writes a profile, so the counts are
# what Kardol, Update and Patchrunner ran when the tests started them, not what the tests called.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KARDOL_COVERAGE needs clang (the coverage preset sets it)")
endif()

# The installer built with the tests' small payload is the Update program all the same.
set(KARDOL_COVERAGE_PROGRAMS Kardol Update Patchrunner update_test_installer)
set(KARDOL_COVERAGE_LIBRARIES platform kardol_game update_shared update_installer update_client)

# Every program links the profile runtime: the instrumented libraries need its symbols.
string(APPEND CMAKE_EXE_LINKER_FLAGS " -fprofile-instr-generate")

add_library(kardol_quiet_profile OBJECT ${CMAKE_CURRENT_LIST_DIR}/QuietProfile.c)

function(kardol_coverage_targets dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    kardol_coverage_targets(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Called once every target exists.
function(kardol_coverage_finish)
  foreach(target IN LISTS KARDOL_COVERAGE_LIBRARIES KARDOL_COVERAGE_PROGRAMS)
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE
        "$<$<COMPILE_LANGUAGE:C,CXX>:-fprofile-instr-generate;-fcoverage-mapping>")
    endif()
  endforeach()
  kardol_coverage_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND NOT target IN_LIST KARDOL_COVERAGE_PROGRAMS)
      target_link_libraries(${target} PRIVATE kardol_quiet_profile)
    endif()
  endforeach()
endfunction()
