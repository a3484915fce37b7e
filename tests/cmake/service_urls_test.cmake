# Run as: cmake -DMODULE=<cmake/service_urls.cmake> -P service_urls_test.cmake
# Each address is checked in a cmake process of its own, as a configure would check it.
set(accepted
  "https://api.example.uz"
  "HTTPS://api.example.uz/translate"
  "http://127.0.0.1:8765"
  "http://127.0.0.1:8765/translate"
  "http://localhost:8000"
  "http://[::1]:8765")
set(refused
  "http://api.example.uz"
  "http://api.example.uz/translate"
  "ftp://127.0.0.1"
  "http://127.0.0.1.example.uz"
  "http://localhost@api.example.uz"
  "http://localhost.example.uz:80"
  "api.example.uz"
  "https://")
set(failures "")
foreach(address IN LISTS accepted refused)
  execute_process(COMMAND ${CMAKE_COMMAND} -DNAME=ZARN_API_BASE_URL "-DVALUE=${address}" -P ${MODULE}
                  RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE error)
  list(FIND accepted "${address}" position)
  if(position GREATER -1 AND NOT code EQUAL 0)
    list(APPEND failures "refused ${address}: ${error}")
  elseif(position EQUAL -1 AND code EQUAL 0)
    list(APPEND failures "accepted ${address}")
  endif()
endforeach()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "all addresses judged as expected")
