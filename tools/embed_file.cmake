# Writes a C++ source that holds the bytes of a file, for a function returning them.
#   cmake -DINPUT=<file> -DOUTPUT=<source> -DFUNCTION=<platform::name> -P embed_file.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
  "// Made from ${INPUT} at build time.\n"
  "#include <string_view>\n\n"
  "namespace {\nconstexpr unsigned char kBytes[] = {\n${bytes}};\n}  // namespace\n\n"
  "namespace platform {\n"
  "std::string_view ${FUNCTION}() {\n"
  "  return {reinterpret_cast<const char*>(kBytes), sizeof kBytes};\n}\n"
  "}  // namespace platform\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
