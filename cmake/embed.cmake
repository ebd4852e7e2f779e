# Turns a file into a C++ array: jottaIconData / jottaIconSize.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR size "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
file(WRITE ${OUT} "// Generated from ${IN}.\nextern const unsigned char jottaIconData[] = {${body}};\nextern const unsigned long jottaIconSize = ${size};\n")
