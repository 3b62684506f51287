# corvimo_module(target SHARED|STATIC DIR dir [EXCLUDE regex])
# A module's sources are the .cpp and .h files below its folder; a module with no source yet
# creates no target, so a half-built tree still configures.
function(corvimo_sources out dir)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(FILTER found EXCLUDE REGEX "/CMakeLists\\.txt$")
    set(${out} ${found} PARENT_SCOPE)
endfunction()
