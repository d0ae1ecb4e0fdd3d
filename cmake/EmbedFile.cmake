# SPDX-License-Identifier: MIT
# Writes a C++ source holding a file's bytes:
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -P EmbedFile.cmake
# The source defines std::span<const unsigned char> game::<SYMBOL>().
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR bytes "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n    " body "${body}")
file(WRITE "${OUTPUT}.tmp"
"// Made from ${INPUT} by EmbedFile.cmake; do not edit.\n"
"#include <span>\n\n"
"namespace game {\n"
"namespace {\n"
"const unsigned char DATA[${bytes}] = {\n    ${body}\n};\n"
"}  // namespace\n"
"std::span<const unsigned char> ${SYMBOL}() { return {DATA, sizeof DATA}; }\n"
"}  // namespace game\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
