# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers for the one library and the targets that link it (tests, benchmarks, deliverables).

set(TARQ_LIBRARY tarqlib)

# Warnings for our own code only: JUCE's sources are compiled without them.
set(TARQ_WARNINGS -Wall -Wextra)

# Adds our source files to the library, with our warnings. Paths are relative to the caller's folder.
function(tarq_sources)
    target_sources(${TARQ_LIBRARY} PRIVATE ${ARGN})
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${TARQ_LIBRARY}
        PROPERTIES COMPILE_OPTIONS "${TARQ_WARNINGS}")
endfunction()

# Lets a target use the library: our headers, JUCE's module headers and the same definitions.
function(tarq_link target)
    target_link_libraries(${target} PRIVATE ${TARQ_LIBRARY})
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:${TARQ_LIBRARY},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:${TARQ_LIBRARY},COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE ${TARQ_WARNINGS})
endfunction()
