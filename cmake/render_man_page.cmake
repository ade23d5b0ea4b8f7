# cmake -DGROFF=<groff> -DPAGE=<page.1> -DOUTPUT=<file.txt> -P render_man_page.cmake
# Renders a man page as plain text (no overstriking) with CR LF line ends.
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${PAGE}
  OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff failed on ${PAGE}: ${status}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
