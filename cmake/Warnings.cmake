# Project-wide warning flags; ALBRISA_WERROR turns them into errors (CI does).
function(albrisa_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(ALBRISA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
