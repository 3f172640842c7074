# Writes a man page from a template and the program's own --help, so the two cannot drift apart,
# and its gzip-compressed form (OUT.gz) for installing.
#   cmake -DTOOL=path -DNAME=brivo-server -DTEMPLATE=x.1.in -DOUT=x.1 -DVERSION=v [-DHELP_ARGS=a|b c] -P ManPage.cmake
# HELP_ARGS lists the argument sets to ask help with, separated by "|"; each one's output is a section.
# Without TOOL the template stands alone.
set(ENV{QT_QPA_PLATFORM} offscreen)
if(NOT HELP_ARGS)
    set(HELP_ARGS "--help")
endif()
string(REPLACE "|" ";" runs "${HELP_ARGS}")
set(HELP "")
if(NOT TOOL)
    set(runs)
endif()
foreach(run IN LISTS runs)
    string(REPLACE " " ";" argv "${run}")
    execute_process(COMMAND ${TOOL} ${argv} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc
        ENCODING UTF8)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${NAME} ${run} failed (${rc}): ${err}")
    endif()
    # Programs that print their own path in the usage line print their name instead.
    string(REPLACE "${TOOL}" "${NAME}" out "${out}")
    # troff: backslashes escaped, and no line may start with a control character.
    string(REPLACE "\\" "\\e" out "${out}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" out "${out}")
    string(REGEX REPLACE "\n+$" "" out "${out}")
    if(NOT run STREQUAL "--help")
        string(REGEX REPLACE " ?--help$" "" title "${run}")
        string(APPEND HELP ".SS \"${NAME} ${title}\"\n")
    endif()
    string(APPEND HELP ".nf\n${out}\n.fi\n")
endforeach()
string(TIMESTAMP DATE "%Y-%m-%d" UTC)
configure_file(${TEMPLATE} ${OUT} @ONLY)
execute_process(COMMAND gzip -9nf -k ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot compress ${OUT}")
endif()
