# Writes the package's copyright file, in the Debian machine-readable
# format, from the license text.
#   cmake -DLICENSE=... -DOUTPUT=... -P debian_copyright.cmake
file(READ "${LICENSE}" text)
string(REGEX REPLACE "\n+$" "" text "${text}")
# Continuation lines start with a space; an empty one is a lone dot.
string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
string(REGEX REPLACE "\n" "\n " text "${text}")
file(WRITE "${OUTPUT}" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tiskorumo

Files: *
Copyright: 2026 tiskorumo developers
License: Expat
 ${text}
")
