# Every .cpp/.h below a subsystem folder belongs to the target. Globbing keeps parallel
# work on one folder from fighting over one source list; CONFIGURE_DEPENDS re-runs
# CMake when files come or go.
function(lumo_add_sources target dir)
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    target_sources(${target} PRIVATE ${_sources})
endfunction()
