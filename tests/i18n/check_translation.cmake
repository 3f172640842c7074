# Fails when a translation lacks a text of the sources: lupdate is run over the same sources as
# `update_translations`, into a copy of the .ts file, and no text may come out unfinished.
#   cmake -DPROJECT_IN=... -DGENERATOR=... -DLUPDATE=... -DTS=brivo_fr.ts -DWORK=dir -P check_translation.cmake
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -DIN_FILE=${PROJECT_IN} -DOUT_FILE=${WORK}/project.json -P ${GENERATOR}
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot write the lupdate project")
endif()
get_filename_component(name ${TS} NAME)
configure_file(${TS} ${WORK}/${name} COPYONLY)
execute_process(COMMAND ${LUPDATE} -project ${WORK}/project.json -no-obsolete -locations none -ts ${WORK}/${name}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lupdate failed: ${err}")
endif()
file(READ ${WORK}/${name} ts)
string(REGEX MATCHALL "<source>[^<]*</source>[ \n]*(<comment>[^<]*</comment>[ \n]*)?<translation type=\"unfinished\""
    missing "${ts}")
list(LENGTH missing count)
if(count GREATER 0)
    string(REGEX REPLACE "</?source>|[ \n]*<translation type=\"unfinished\"" "" texts "${missing}")
    message(FATAL_ERROR "${name} lacks ${count} text(s): ${texts}\n"
        "run: cmake --build build/default --target update_translations, then translate them")
endif()
message(STATUS "${name}: every text translated (${out})")
