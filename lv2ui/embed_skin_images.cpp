// tesmar-embed-skin OUT.cpp RESOURCE_DIR: writes the twelve skin images of the
// table in resources/skin_image_table.h as byte arrays, so the Linux window
// carries its skin inside its library as the DLL carries it in its resources.
#include <cstdio>
#include <string>

#include "resources/skin_image_table.h"

namespace {
struct ImageFile {
  int id;
  const char* file;
};
const ImageFile image_files[] = {
#define IMAGE_FILE(id, name, file, width, height) {id, file},
    SKIN_IMAGES(IMAGE_FILE)
#undef IMAGE_FILE
};

bool read_file(const std::string& path, std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    std::perror(path.c_str());
    return false;
  }
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tesmar-embed-skin OUT.cpp RESOURCE_DIR\n");
    return 2;
  }
  std::string out =
      "// Written by tesmar-embed-skin from resources/skin_image_table.h; do not edit.\n"
      "#include \"lv2ui/embedded_skin.h\"\n\nnamespace {\n";
  std::string table = "const EmbeddedImage embedded_skin_images[] = {\n";
  for (const ImageFile& image : image_files) {
    std::string bytes;
    if (!read_file(std::string(argv[2]) + "/" + image.file, bytes)) {
      return 1;
    }
    const std::string array = "png_" + std::to_string(image.id);
    out += "const unsigned char " + array + "[] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
      out += (i % 20 ? "" : "\n    ") + std::to_string(static_cast<unsigned char>(bytes[i])) + ",";
    }
    out += "\n};\n";
    table += "    {" + std::to_string(image.id) + ", " + array + ", sizeof " + array + "},\n";
  }
  out += "}  // namespace\n\n" + table + "};\nconst int embedded_skin_image_count = " +
         std::to_string(sizeof image_files / sizeof image_files[0]) + ";\n";
  std::FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && written ? 0 : 1;
}
