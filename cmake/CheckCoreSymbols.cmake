# Fails when the windows' library defines a function, variable or class member
# whose name the core's headers declare: a program on the core alone that uses
# it would not link. The shared core library finds only the names the core's
# own code calls; this finds the others (a request builder only the windows call).
#
#   cmake -DNM=nm -DLIBRARY=libsigndesk_gui.a -DCORE_DIR=src/core -DSTAMP=file -P CheckCoreSymbols.cmake

cmake_minimum_required(VERSION 3.25)

foreach(var NM LIBRARY CORE_DIR STAMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckCoreSymbols: ${var} not given")
  endif()
endforeach()

# The names the core declares: its classes and structs, and every name followed
# by '(' (functions; a few calls in inline code come along, which only makes the
# check stricter). A symbol in one of its namespaces is judged by the name in
# it. Comments are left out.
set(core_names "")
set(core_namespaces "")
file(GLOB_RECURSE headers "${CORE_DIR}/*.h")
foreach(header ${headers})
  file(READ "${header}" text)
  string(REGEX REPLACE "/\\*[^*]*\\*+([^/*][^*]*\\*+)*/" "" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "(class|struct|union)[ \t\n]+[A-Za-z_][A-Za-z0-9_]*" types "${text}")
  foreach(match ${types})
    string(REGEX REPLACE "^[a-z]+[ \t\n]+" "" name "${match}")
    list(APPEND core_names "${name}")
  endforeach()
  # A namespace may hold names of both sides: the names in it are what counts.
  string(REGEX MATCHALL "namespace[ \t\n]+[A-Za-z_][A-Za-z0-9_]*" spaces "${text}")
  foreach(match ${spaces})
    string(REGEX REPLACE "^namespace[ \t\n]+" "" name "${match}")
    list(APPEND core_namespaces "${name}")
  endforeach()
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*[ \t]*\\(" calls "${text}")
  foreach(match ${calls})
    string(REGEX REPLACE "[ \t]*\\($" "" name "${match}")
    list(APPEND core_names "${name}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES core_names)
list(REMOVE_DUPLICATES core_namespaces)
# Keywords and casts that stand before '(' in code.
list(REMOVE_ITEM core_names if for while switch return sizeof alignof decltype noexcept
     static_assert static_cast reinterpret_cast const_cast dynamic_cast operator defined)

# Strong definitions only: inline functions and templates of the core's headers
# are weak where the windows' code instantiates them.
execute_process(COMMAND "${NM}" -P --defined-only --extern-only "${LIBRARY}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "CheckCoreSymbols: ${NM} failed on ${LIBRARY}: ${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")

set(leaks "")
set(member "")
foreach(line ${lines})
  # The member that follows: "lib.a[unit.o]:" (GNU nm) or "unit.o:" (llvm-nm).
  if(line MATCHES "\\[([^]]+)\\]:$")
    set(member "${CMAKE_MATCH_1}")
    continue()
  elseif(line MATCHES "^([^ ]+):$")
    set(member "${CMAKE_MATCH_1}")
    continue()
  endif()
  if(NOT line MATCHES "^([^ ]+) [TDBR]( |$)")
    continue()
  endif()
  set(symbol "${CMAKE_MATCH_1}")
  # The outermost name of an Itanium-mangled symbol: _Z3foo..., _ZN3Foo3bar..., _ZNK...;
  # vtables and type information (_ZTV, _ZTI, _ZTS) name their class.
  set(rest "${symbol}")
  if(rest MATCHES "^_ZT[VIS](.*)$")
    set(rest "${CMAKE_MATCH_1}")
  elseif(rest MATCHES "^_Z(.*)$")
    set(rest "${CMAKE_MATCH_1}")
  else()
    set(rest "0${rest}")  # a plain C name: taken whole below
  endif()
  if(rest MATCHES "^N[rVKRO]*(.*)$")
    set(rest "${CMAKE_MATCH_1}")
  endif()
  set(name "")
  if(rest MATCHES "^0(.+)$")
    set(name "${CMAKE_MATCH_1}")
  else()
    # Past the core's namespaces to the first name in them.
    while(rest MATCHES "^([1-9][0-9]*)(.*)$")
      string(SUBSTRING "${CMAKE_MATCH_2}" 0 ${CMAKE_MATCH_1} name)
      string(SUBSTRING "${CMAKE_MATCH_2}" ${CMAKE_MATCH_1} -1 rest)
      if(NOT name IN_LIST core_namespaces)
        break()
      endif()
      set(name "")
    endwhile()
  endif()
  if(name AND name IN_LIST core_names)
    list(APPEND leaks "  ${name} (${symbol}) in ${member}")
  endif()
endforeach()

if(leaks)
  list(REMOVE_DUPLICATES leaks)
  list(JOIN leaks "\n" text)
  message(FATAL_ERROR "The windows' library defines names the core declares; "
    "a program on the core alone would not link. Define them in src/core:\n${text}")
endif()
file(WRITE "${STAMP}" "")
