# The sources a fuzz target compiles beyond the editor core and the platform
# layer, for the libFuzzer programs and the test build's corpus runs alike.
# Code Quick's analysis and tag help's lookup live with the aids, the tag tree's order with the shell.
set(orv_fuzz_sources_fuzz_code_quick aids/codequick/code_quick.cpp shell/common/tag_tree.cpp shell/common/indented_lines.cpp)
set(orv_fuzz_sources_fuzz_tag_help aids/tagdialog/tag_help.cpp shell/common/tag_tree.cpp shell/common/indented_lines.cpp)
# The tag index lives with the tag database, its order with the shell.
set(orv_fuzz_sources_fuzz_tag_index aids/tagdb/tag_index.cpp shell/common/tag_tree.cpp shell/common/indented_lines.cpp)
# The ESI engine reads the text of the documents it compiles; the elements and the
# value editor's escapes live with it.
set(orv_fuzz_sources_fuzz_esi_scan aids/esi/esi_engine.cpp shell/common/tag_strings.cpp)
set(orv_fuzz_sources_fuzz_esi_elements aids/esi/esi_cells.cpp aids/esi/esi_date_format.cpp aids/esi/esi_math.cpp)
set(orv_fuzz_sources_fuzz_esi_value_escapes aids/esi/esi_value_escapes.cpp)
# The closed files the file elements read, in two passes.
set(orv_fuzz_sources_fuzz_esi_file_lines aids/esi/esi_file_lines.cpp aids/esi/esi_cells.cpp)
# The Perl runner reads the interpreter's output.
set(orv_fuzz_sources_fuzz_perl_output aids/perl/perl_run.cpp)
# The to-do comments live with their tool; the comment text with the shell.
set(orv_fuzz_sources_fuzz_todo_comment tools/todo/todo_item.cpp shell/common/tool_and_style_texts.cpp shell/common/tag_strings.cpp)
# The backup log's reader lives with the restore window; its text order with the shell.
set(orv_fuzz_sources_fuzz_backup_log tools/projects/backup_log.cpp shell/common/sortable_list.cpp)
# The checker's readers of tidy's report, its settings file and the page live with the checker program.
set(orv_fuzz_sources_fuzz_tidy_report tools/checker/tidy_report.cpp tools/checker/checker_text.cpp
    tools/checker/current_html.cpp tools/checker/page_parts.cpp)
# The report's filter reads the list of current HTML the checker's build writes.
set(orv_fuzz_checker_list_fuzz_tidy_report ON)
set(orv_fuzz_sources_fuzz_checker_settings tools/checker/checker_settings.cpp tools/checker/checker_text.cpp)
set(orv_fuzz_sources_fuzz_page_encoding tools/checker/checker_text.cpp)
# The validation's reader of the checker's output lives with its tool.
set(orv_fuzz_sources_fuzz_validator_output tools/sitecheck/validation_run.cpp)
# The image tags the dimensions tool rewrites live with it; the tag split with the shell.
set(orv_fuzz_sources_fuzz_image_tag tools/textconv/image_tags.cpp shell/common/tool_and_style_texts.cpp shell/common/tag_strings.cpp)
# The flat reading of closed files is searched by find in files, with the editor's engines.
set(orv_fuzz_sources_fuzz_stored_text tools/find/stored_text_search.cpp editor/search/plain_text_search.cpp
    editor/search/regexp_engine.cpp)

function(orv_add_fuzz_sources target name)
  set(sources ${orv_fuzz_sources_${name}})
  if(sources)
    list(TRANSFORM sources PREPEND ${CMAKE_SOURCE_DIR}/)
    target_sources(${target} PRIVATE ${sources})
  endif()
  if(orv_fuzz_checker_list_${name})
    target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/tools/checker/current_html_data.inc)
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/tools/checker)
    add_dependencies(${target} orv_checker)
  endif()
endfunction()
