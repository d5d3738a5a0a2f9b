/* Build-time tool: decodes a PNG and writes its pixels as a C++ header of
 * straight-alpha RGBA bytes, so that the program decodes nothing at run time. */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s input.png output.h\n", argv[0]);
    return 2;
  }
  GError* error = NULL;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(argv[1], &error);
  if (pixbuf == NULL) {
    fprintf(stderr, "%s: %s\n", argv[1], error->message);
    return 1;
  }
  if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || !gdk_pixbuf_get_has_alpha(pixbuf)) {
    fprintf(stderr, "%s: expected 8-bit RGBA\n", argv[1]);
    return 1;
  }
  int width = gdk_pixbuf_get_width(pixbuf);
  int height = gdk_pixbuf_get_height(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);

  FILE* out = fopen(argv[2], "w");
  if (out == NULL) {
    perror(argv[2]);
    return 1;
  }
  fprintf(out,
          "// Generated from %s at build time. Do not edit.\n#pragma once\n\n#include <cstdint>\n\n"
          "namespace config {\n\ninline constexpr std::uint32_t WINDOW_ICON_WIDTH = %d;\n"
          "inline constexpr std::uint32_t WINDOW_ICON_HEIGHT = %d;\n"
          "inline constexpr std::uint8_t WINDOW_ICON_PIXELS[%d] = {\n",
          argv[1], width, height, width * height * 4);
  for (int y = 0; y < height; ++y) {
    const guint8* row = pixels + (size_t)y * (size_t)stride;
    for (int x = 0; x < width * 4; ++x) {
      fprintf(out, "%u,%s", row[x], (x % 16 == 15) ? "\n" : "");
    }
  }
  fprintf(out, "};\n\n}  // namespace config\n");
  fclose(out);
  g_object_unref(pixbuf);
  return 0;
}
