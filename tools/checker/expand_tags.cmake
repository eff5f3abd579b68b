# Writes the tag data's expanded lines to a file: cmake -DTOOL=tagdb_tool -DSOURCE=html.tags -DOUTPUT=file -P expand_tags.cmake
execute_process(COMMAND ${TOOL} expand ${SOURCE} OUTPUT_FILE ${OUTPUT}.part RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "tagdb_tool expand ${SOURCE} failed: ${status}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
