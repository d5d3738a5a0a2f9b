# Checks that a build-time value is a bare web origin: http or https, a host
# (name, IPv4 or bracketed IPv6), an optional port, and nothing after it.
function(vidrana_check_origin variable)
  set(value "${${variable}}")
  set(host "([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*")
  set(ipv6 "\\[[0-9A-Fa-f:.]+\\]")
  if(NOT value MATCHES "^https?://(${host}|${ipv6})(:([0-9]+))?$")
    message(FATAL_ERROR
      "${variable} must be a web origin such as https://app.example.com or "
      "http://127.0.0.1:8123 (scheme http or https, a host, an optional port; "
      "no path, query, fragment or trailing slash), not '${value}'")
  endif()
  if(value MATCHES ":([0-9]+)$")
    set(port "${CMAKE_MATCH_1}")
    if(port LESS 1 OR port GREATER 65535 OR port MATCHES "^0")
      message(FATAL_ERROR "${variable}: port ${port} is not in 1-65535 ('${value}')")
    endif()
  endif()
endfunction()
