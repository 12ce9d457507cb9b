# The product's version, from the one file that holds it (VERSION at the
# root, "MAJOR.MINOR" or "MAJOR.MINOR.PATCH"). Sets tesmar_version and
# tesmar_file_version (four numbers, as Windows version resources want), and
# the LV2 plug-in's tesmar_lv2_minor and tesmar_lv2_micro by one rule:
#
#   lv2:minorVersion = 2 x (MINOR + 1)     lv2:microVersion = 2 x PATCH
#
# LV2 hosts hide a plug-in of minor version 0 as experimental and take an odd
# minor or micro version for a development release, so both are even and the
# minor is never 0; both rise with every release (1.0 is 2.0, 1.0.1 is 2.2,
# 1.1 is 4.0), so a host that cached an earlier one sees the newer.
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
list(GET parts 1 version_minor)
list(GET parts 2 version_patch)
math(EXPR tesmar_lv2_minor "2 * (${version_minor} + 1)")
math(EXPR tesmar_lv2_micro "2 * ${version_patch}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/VERSION)
