# Every service address of the build (the marketplace, translation, the two tile servers, the web map
# search) is reached over https: the service and translation carry the session's credentials and the
# user's texts, and the map requests tell where the user looks. A build that would send any of them in
# clear is refused. Plain http is accepted only for a loopback host (the stand-in marketplace that the
# default settings point at).
#
# zarn_require_secure_url(<setting name> <address>)
function(zarn_require_secure_url name value)
  if(NOT value MATCHES "^([A-Za-z][A-Za-z0-9+.-]*)://([^/?#]*)")
    message(FATAL_ERROR "${name} must be an absolute https address, got \"${value}\"")
  endif()
  string(TOLOWER "${CMAKE_MATCH_1}" scheme)
  set(authority "${CMAKE_MATCH_2}")
  # The host: after any user part, before any port.
  string(REGEX REPLACE "^.*@" "" host "${authority}")
  if(host MATCHES "^\\[([^]]*)\\]")
    set(host "${CMAKE_MATCH_1}")
  else()
    string(REGEX REPLACE ":[0-9]*$" "" host "${host}")
  endif()
  string(TOLOWER "${host}" host)
  if(host STREQUAL "")
    message(FATAL_ERROR "${name} has no host: \"${value}\"")
  endif()
  if(scheme STREQUAL "https")
    return()
  endif()
  set(loopback FALSE)
  if(host STREQUAL "localhost" OR host STREQUAL "::1"
     OR host MATCHES "^127\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
    set(loopback TRUE)
  endif()
  if(scheme STREQUAL "http" AND loopback)
    return()
  endif()
  message(FATAL_ERROR "${name} must use https (plain http only for a loopback host such as 127.0.0.1), "
                      "got \"${value}\"")
endfunction()

# Script mode, for the test of this rule: cmake -DNAME=... -DVALUE=... -P service_urls.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED VALUE)
  zarn_require_secure_url("${NAME}" "${VALUE}")
endif()
