# Converts the documented example with htmltoip and reads it back with ipdump,
# as the README shows. Run by ctest (see tools/CMakeLists.txt).
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(ip "${WORK_DIR}/example.ip")

execute_process(COMMAND "${HTMLTOIP}" --css "${EXAMPLES}/report.css" --units "${EXAMPLES}/units.txt"
                        -o "${ip}" "${EXAMPLES}/report.html" "${EXAMPLES}/report.html"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "htmltoip failed (${rc}): ${err}")
endif()
foreach(sibling example.+BA_P example.+BH)
  if(NOT EXISTS "${WORK_DIR}/${sibling}")
    message(FATAL_ERROR "htmltoip left no ${sibling}")
  endif()
endforeach()

execute_process(COMMAND "${IPDUMP}" "${ip}" RESULT_VARIABLE rc OUTPUT_VARIABLE text)
if(NOT rc EQUAL 0 OR NOT text MATCHES "section_001.*heading 1: Beam check.*section_002")
  message(FATAL_ERROR "ipdump gave (${rc}):\n${text}")
endif()
execute_process(COMMAND "${IPDUMP}" --json "${ip}" RESULT_VARIABLE rc OUTPUT_VARIABLE json)
string(JSON sections LENGTH "${json}" sections)
if(NOT rc EQUAL 0 OR NOT sections EQUAL 2)
  message(FATAL_ERROR "ipdump --json gave (${rc}) ${sections} sections:\n${json}")
endif()

execute_process(COMMAND "${IPDUMP}" --html "${WORK_DIR}/page.html" --katex "${WORK_DIR}/no-katex" "${ip}"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "Error: cannot read KaTeX" OR EXISTS "${WORK_DIR}/page.html"
   OR EXISTS "${WORK_DIR}/page.html.partial")
  message(FATAL_ERROR "ipdump --html without KaTeX gave (${rc}): ${err}")
endif()
foreach(tool HTMLTOIP IPDUMP)
  execute_process(COMMAND "${${tool}}" --version RESULT_VARIABLE rc OUTPUT_VARIABLE version)
  if(NOT rc EQUAL 0 OR NOT version MATCHES "^[a-z]+ [0-9]+\\.[0-9]+\\.[0-9]+\n$")
    message(FATAL_ERROR "${tool} --version gave (${rc}): ${version}")
  endif()
endforeach()

execute_process(COMMAND "${HTMLTOIP}" -o "${ip}" "${WORK_DIR}/missing.html" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "Error: Could not open")
  message(FATAL_ERROR "a missing input gave (${rc}): ${err}")
endif()
execute_process(COMMAND "${HTMLTOIP}" --bogus RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "a usage error gave ${rc}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
