# Fails when a core library calls what reads the system (environment, clock, random source,
# links such as /proc/self/exe): the core takes all of that from its caller.
# Usage: cmake -DNM=nm -DLIBRARIES="a.a;b.a" -P core_reads_no_system.cmake
set(forbidden
  getenv secure_getenv getrandom readlink readlinkat time clock_gettime gettimeofday
  "std::chrono::_V2::system_clock::now" "std::chrono::_V2::steady_clock::now"
  "std::random_device")
set(found "")
foreach(library ${LIBRARIES})
  execute_process(COMMAND ${NM} --undefined-only --demangle ${library}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${library}")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line ${lines})
    string(REGEX REPLACE "^ *U " "" symbol "${line}")
    foreach(name ${forbidden})
      if(symbol MATCHES "^${name}([(@:]|$)")
        list(APPEND found "${library}: ${symbol}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "The core reads the system:\n  ${text}")
endif()
