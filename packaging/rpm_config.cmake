# Read by cpack for each package it builds: tells the install step which one
# (packaging/CMakeLists.txt installs the RPM's licence file only for it).
set(ENV{ZORVIK_CPACK_GENERATOR} "${CPACK_GENERATOR}")
