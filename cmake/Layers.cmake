# The layers of the house, checked when the build is configured.
#
# Every library is declared with ywf_library(), which records the files it owns. After all
# of them are declared, ywf_check_layers() reads every source and header and stops the
# configuration when
#   - a file includes a project header that is owned neither by its own library nor by a
#     library that its library links (so a folder can only reach the rooms below it), or
#   - a LOGIC library (the tool's own logic, built and tested without a display) links
#     anything but other LOGIC libraries, or includes anything but the standard library's
#     own headers (no Qt, no SDL, no OS header).
#
#   ywf_library(name [LOGIC] SOURCES files... [PUBLIC libs...] [PRIVATE libs...])

set_property(GLOBAL PROPERTY YWF_LIBRARIES "")

# Libraries a LOGIC library may link besides other LOGIC ones.
set(YWF_LOGIC_ALLOWED_LINKS Threads::Threads)

function(ywf_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "LOGIC" "" "SOURCES;PUBLIC;PRIVATE")
  set(compiled ${arg_SOURCES})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(compiled)
    add_library(${name} STATIC ${arg_SOURCES})
    target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE} ywf_warnings)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  else()
    add_library(${name} INTERFACE ${arg_SOURCES})
    target_link_libraries(${name} INTERFACE ${arg_PUBLIC})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
  set(owned "")
  foreach(source IN LISTS arg_SOURCES)
    get_filename_component(absolute ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    # Generated files, in the build tree, are not checked.
    if(NOT absolute MATCHES "^${PROJECT_BINARY_DIR}/")
      list(APPEND owned ${absolute})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY YWF_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY YWF_OWNED_${name} ${owned})
  set_property(GLOBAL PROPERTY YWF_LINKS_${name} ${arg_PUBLIC} ${arg_PRIVATE})
  set_property(GLOBAL PROPERTY YWF_LOGIC_${name} ${arg_LOGIC})
endfunction()

# The libraries that `name` reaches through its links, itself included.
function(_ywf_closure name out_var)
  set(pending ${name})
  set(reached "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST reached)
      continue()
    endif()
    list(APPEND reached ${current})
    get_property(links GLOBAL PROPERTY YWF_LINKS_${current})
    list(APPEND pending ${links})
  endwhile()
  set(${out_var} ${reached} PARENT_SCOPE)
endfunction()

function(ywf_check_layers)
  get_property(libraries GLOBAL PROPERTY YWF_LIBRARIES)
  # Which library owns each project header.
  foreach(library IN LISTS libraries)
    get_property(owned GLOBAL PROPERTY YWF_OWNED_${library})
    foreach(file IN LISTS owned)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${file})
      string(MAKE_C_IDENTIFIER "${relative}" key)
      set(owner_${key} ${library})
    endforeach()
  endforeach()

  set(faults "")
  foreach(library IN LISTS libraries)
    _ywf_closure(${library} reach)
    get_property(logic GLOBAL PROPERTY YWF_LOGIC_${library})
    if(logic)
      get_property(links GLOBAL PROPERTY YWF_LINKS_${library})
      foreach(link IN LISTS links)
        get_property(link_logic GLOBAL PROPERTY YWF_LOGIC_${link})
        if(NOT link_logic AND NOT link IN_LIST YWF_LOGIC_ALLOWED_LINKS)
          list(APPEND faults "${library} is logic but links ${link}")
        endif()
      endforeach()
    endif()
    get_property(owned GLOBAL PROPERTY YWF_OWNED_${library})
    foreach(file IN LISTS owned)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${file})
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      foreach(line IN LISTS lines)
        if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
          set(header ${CMAKE_MATCH_1})
          string(MAKE_C_IDENTIFIER "${header}" key)
          if(NOT DEFINED owner_${key})
            list(APPEND faults "${relative} includes \"${header}\", which no library owns")
          elseif(NOT owner_${key} IN_LIST reach)
            list(APPEND faults
                 "${relative} includes \"${header}\" of ${owner_${key}}, which ${library} does not link")
          endif()
        elseif(logic AND line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
          if(NOT CMAKE_MATCH_1 MATCHES "^[a-z_]+$")
            list(APPEND faults "${relative} is logic but includes <${CMAKE_MATCH_1}>")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "The layers are broken:\n  ${text}")
  endif()
endfunction()
