# Third-party libraries (Debian packages installed by tools/setup.sh).

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Boost REQUIRED)
# XML documents of the data objects (tinyxml2 holds and prints them, pugixml reads them) and the string
# transcoder of named attributes (Xerces-C).
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(XERCESC REQUIRED IMPORTED_TARGET xerces-c)
find_path(SIMPLEINI_INCLUDE_DIR SimpleIni.h REQUIRED) # SimpleIni (header-only): the INI documents of the INI data object
