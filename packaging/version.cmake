# The product's version, from the one file that holds it (VERSION at the
# root, "MAJOR.MINOR" or "MAJOR.MINOR.PATCH"). Sets tesmar_version and
# tesmar_file_version (four numbers, as Windows version resources want).
file(READ ${CMAKE_SOURCE_DIR}/VERSION tesmar_version)
string(STRIP "${tesmar_version}" tesmar_version)
if(NOT tesmar_version MATCHES "^[0-9]+\\.[0-9]+(\\.[0-9]+)?$")
  message(FATAL_ERROR "VERSION holds '${tesmar_version}', not MAJOR.MINOR[.PATCH]")
endif()
string(REPLACE "." ";" parts "${tesmar_version}")
list(LENGTH parts count)
while(count LESS 4)
  list(APPEND parts 0)
  math(EXPR count "${count} + 1")
endwhile()
list(JOIN parts "." tesmar_file_version)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/VERSION)
