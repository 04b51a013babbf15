# Third-party libraries (Debian packages installed by tools/setup.sh).

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Boost REQUIRED)
