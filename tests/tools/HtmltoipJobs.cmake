# htmltoip over many files with -j: the document, the messages and the exit
# status are those of the serial run. The first file is by far the slowest to
# read, so with several jobs the files after it are ready first; a failing and
# a warning file sit in the middle. Run by ctest (see CMakeLists.txt);
# cross-built tools run through EMULATOR (Wine for Windows).
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

string(REPEAT "<tr><td>cell</td><td><b>bold</b> cell</td><td>more</td></tr>" 4000 rows)
file(WRITE "${WORK_DIR}/f1.html" "<h1>File 1</h1><table>${rows}</table>")
set(inputs "${WORK_DIR}/f1.html")
string(ASCII 195 169 e_acute) # UTF-8 in a file that declares a legacy charset: a warning
foreach(n RANGE 2 9)
  if(n EQUAL 4)
    file(WRITE "${WORK_DIR}/f${n}.html" "<meta charset=\"windows-1252\"><h1>File ${n}</h1><p>caf${e_acute}</p>")
  elseif(NOT n EQUAL 6)
    file(WRITE "${WORK_DIR}/f${n}.html" "<h1>File ${n}</h1><p>text ${n}</p>")
  endif()
  list(APPEND inputs "${WORK_DIR}/f${n}.html") # f6.html is missing
endforeach()

# Runs htmltoip with the options in ARGN into NAME.ip; sets NAME_rc,
# NAME_err and NAME_dump (ipdump's output without its first line, which
# holds the document's GUID).
function(convert name)
  execute_process(COMMAND ${EMULATOR} "${HTMLTOIP}" ${ARGN} -o "${WORK_DIR}/${name}.ip" ${inputs}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  execute_process(COMMAND ${EMULATOR} "${IPDUMP}" "${WORK_DIR}/${name}.ip" RESULT_VARIABLE dump_rc OUTPUT_VARIABLE dump)
  if(NOT dump_rc EQUAL 0)
    message(FATAL_ERROR "ipdump of ${name}.ip gave ${dump_rc}")
  endif()
  string(FIND "${dump}" "\n" first_line_end)
  string(SUBSTRING "${dump}" ${first_line_end} -1 dump)
  set(${name}_rc "${rc}" PARENT_SCOPE)
  set(${name}_err "${err}" PARENT_SCOPE)
  set(${name}_dump "${dump}" PARENT_SCOPE)
endfunction()

convert(serial)
if(NOT serial_rc EQUAL 1)
  message(FATAL_ERROR "the serial run gave ${serial_rc}: ${serial_err}")
endif()
if(NOT serial_err MATCHES "^htmltoip: Warning: the HTML file declares[^\n]*\nhtmltoip: Error: Could not open [^\n]*f6\\.html[^\n]*\n$")
  message(FATAL_ERROR "the serial run's messages:\n${serial_err}")
endif()
if(NOT serial_dump MATCHES "File 1.*File 2.*File 3.*File 4.*File 5.*File 7.*File 8.*File 9" OR serial_dump MATCHES "File 6")
  message(FATAL_ERROR "the serial run's document:\n${serial_dump}")
endif()

foreach(jobs "-j;1" "-j;4" "-j3" "--jobs;2" "-j")
  string(MAKE_C_IDENTIFIER "run${jobs}" name)
  convert(${name} ${jobs})
  if(NOT "${${name}_rc}" STREQUAL "${serial_rc}" OR NOT "${${name}_err}" STREQUAL "${serial_err}")
    message(FATAL_ERROR "htmltoip ${jobs} gave (${${name}_rc}):\n${${name}_err}\nthe serial run (${serial_rc}):\n${serial_err}")
  endif()
  if(NOT "${${name}_dump}" STREQUAL "${serial_dump}")
    string(REGEX MATCHALL "heading 1: File [0-9]" order "${${name}_dump}")
    message(FATAL_ERROR "htmltoip ${jobs} wrote another document than the serial run; its sections: ${order}")
  endif()
endforeach()

execute_process(COMMAND ${EMULATOR} "${HTMLTOIP}" -jx -o "${WORK_DIR}/x.ip" "${WORK_DIR}/f2.html"
                RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "-jx gave ${rc}, not a usage error")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
