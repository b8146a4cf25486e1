// PNG files of screen images, through libpng's simplified API.
#include <png.h>

#include <cstring>

#include "plat/display.h"

namespace plat::display {

// Rejects empty images and images whose pixel count is not width * height.
bool WritePng(const std::filesystem::path& file, const Image& image)
{
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    return false;
  std::vector<uint8_t> rgb(image.pixels.size() * 3);
  // Each 0x00RRGGBB pixel becomes three bytes, so 0x00336699 becomes 33 66 99. Rows are `width *
  // 3` bytes long.
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    rgb[i * 3] = static_cast<uint8_t>(image.pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(image.pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(image.pixels[i]);
  }
  png_image png;
  // libpng's simplified API expects a zeroed `png_image` with its version set.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  const bool ok = png_image_write_to_file(&png, file.c_str(), 0, rgb.data(), image.width * 3, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

std::optional<Image> ReadPng(const std::filesystem::path& file)
{
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str()))
    return std::nullopt;
  // Setting the format after the header has been read asks libpng to convert any PNG to 8-bit RGB.
  // `PNG_IMAGE_SIZE` then sizes the buffer for that format.
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  // Packs the bytes back into 0x00RRGGBB, the reverse of `WritePng`.
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = (static_cast<uint32_t>(rgb[i * 3]) << 16) | (static_cast<uint32_t>(rgb[i * 3 + 1]) << 8) |
                      rgb[i * 3 + 2];
  png_image_free(&png);
  return image;
}

}  // namespace plat::display
