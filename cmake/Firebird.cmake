# Finds the Firebird 3 client library and prepares the program's own Firebird root folder
# (bin/firebird): the embedded engine runs as SuperClassic there, so several processes on
# one machine can open the same database file at once.

find_path(FIREBIRD_INCLUDE_DIR firebird/Interface.h REQUIRED)
find_library(FIREBIRD_CLIENT_LIBRARY NAMES fbclient REQUIRED)

add_library(Firebird::Client UNKNOWN IMPORTED)
set_target_properties(Firebird::Client PROPERTIES
    IMPORTED_LOCATION ${FIREBIRD_CLIENT_LIBRARY}
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${FIREBIRD_INCLUDE_DIR})

set(FIREBIRD_SYSTEM_ROOT /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/firebird/3.0
    CACHE PATH "Root folder of the installed Firebird 3")
foreach(_file firebird.msg plugins.conf intl/libfbintl.so intl/fbintl.conf)
    if(NOT EXISTS ${FIREBIRD_SYSTEM_ROOT}/${_file})
        message(FATAL_ERROR "Firebird file missing: ${FIREBIRD_SYSTEM_ROOT}/${_file} "
                            "(run scripts/setup.sh)")
    endif()
endforeach()

set(PELVORA_FIREBIRD_ROOT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/firebird)
file(MAKE_DIRECTORY ${PELVORA_FIREBIRD_ROOT}/intl)
# file(COPY) follows the packaging's symlinks into /etc and copies real files.
file(COPY ${FIREBIRD_SYSTEM_ROOT}/firebird.msg ${FIREBIRD_SYSTEM_ROOT}/plugins.conf
     DESTINATION ${PELVORA_FIREBIRD_ROOT} FOLLOW_SYMLINK_CHAIN)
file(COPY ${FIREBIRD_SYSTEM_ROOT}/intl/libfbintl.so ${FIREBIRD_SYSTEM_ROOT}/intl/fbintl.conf
     DESTINATION ${PELVORA_FIREBIRD_ROOT}/intl FOLLOW_SYMLINK_CHAIN)
configure_file(${CMAKE_CURRENT_LIST_DIR}/firebird.conf.in ${PELVORA_FIREBIRD_ROOT}/firebird.conf
               COPYONLY)
