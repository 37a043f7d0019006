#include "image/png_codec.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string>

#include "image/pixel_format.h"

// libpng leaves a failing call through longjmp to the setjmp of the call's
// caller. So that the jump skips no destructor, each setjmp stands in a
// function of its own (ReadHead, ReadRows, WriteRows) whose frame holds
// only plain values, and the callbacks share plain data with us: every
// object that owns memory lives in the frames around them.
namespace morvane {
namespace {

struct PngContext {
  char error[160] = {};  // libpng's words for the failure
  const uint8_t* input = nullptr;
  size_t inputSize = 0;
  size_t position = 0;
  std::vector<uint8_t>* output = nullptr;
};

PngContext* ContextOf(png_structp png) { return static_cast<PngContext*>(png_get_error_ptr(png)); }

void OnError(png_structp png, png_const_charp message) {
  PngContext* context = ContextOf(png);
  strncpy(context->error, message, sizeof(context->error) - 1);
  png_longjmp(png, 1);
}

// Warnings (an ancillary chunk with a bad checksum, dropped) change nothing
// we read.
void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  PngContext* context = ContextOf(png);
  if (count > context->inputSize - context->position) png_error(png, "the file ends early");
  memcpy(out, context->input + context->position, count);
  context->position += count;
}

void WriteBytes(png_structp png, png_bytep bytes, png_size_t count) {
  PngContext* context = ContextOf(png);
  bool grown = true;
  try {
    context->output->insert(context->output->end(), bytes, bytes + count);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  // Outside the handler, so that the jump leaves no exception half caught.
  if (!grown) png_error(png, "out of memory");
}

void FlushBytes(png_structp) {}

// Reads the chunks up to the image data and sets the transforms that turn
// every kind of PNG into 8-bit RGBA.
bool ReadHead(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_set_expand(png);  // palettes, grey below 8 bits, transparency chunks
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);  // the chunks after the image, IEND's checksum
  return true;
}

bool WriteRows(png_structp png, png_infop info, uint32_t width, uint32_t height, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, png_get_error_ptr(png), WriteBytes, FlushBytes);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

// Row pointers into `pixels`; libpng takes them as writable also for
// writing, where it does not change them.
std::vector<png_bytep> RowsOf(uint8_t* pixels, uint32_t width, uint32_t height) {
  std::vector<png_bytep> rows(height);
  for (uint32_t y = 0; y < height; ++y) rows[y] = pixels + size_t{y} * width * 4;
  return rows;
}

Status Unreadable(const PngContext& context) {
  return Status::Corruption(std::string("not a readable PNG: ") + context.error);
}

Status CheckSize(uint32_t width, uint32_t height) {
  if (width <= kLargestImageSide && height <= kLargestImageSide &&
      uint64_t{width} * height <= kLargestPngPixels) {
    return Status::Ok();
  }
  return Status::Invalid("the PNG is " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels; at most " + std::to_string(kLargestImageSide) +
                         " on a side and 8192 x 8192 in all are read");
}

Result<RgbaImage> DecodeWith(png_structp png, png_infop info, PngContext& context) {
  if (!ReadHead(png, info)) return Unreadable(context);
  RgbaImage image;
  image.width = png_get_image_width(png, info);
  image.height = png_get_image_height(png, info);
  Status fits = CheckSize(image.width, image.height);
  if (!fits.ok()) return fits;
  if (png_get_rowbytes(png, info) != size_t{image.width} * 4) {
    return Status::Corruption("not a readable PNG: its rows do not become RGBA");
  }
  try {
    image.pixels.resize(size_t{image.width} * image.height * 4);
    std::vector<png_bytep> rows = RowsOf(image.pixels.data(), image.width, image.height);
    if (!ReadRows(png, rows.data())) return Unreadable(context);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("the PNG's " + std::to_string(image.width) + " x " +
                               std::to_string(image.height) + " pixels do not fit in memory");
  }
  return image;
}

}  // namespace

Result<RgbaImage> DecodePng(const uint8_t* bytes, size_t size) {
  PngContext context;
  context.input = bytes;
  context.inputSize = size;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Status::OutOfMemory("no memory to read a PNG");
  }
  png_set_read_fn(png, &context, ReadBytes);
  Result<RgbaImage> image = DecodeWith(png, info, context);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

Result<std::vector<uint8_t>> EncodePng(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0 || image.width > kLargestImageSide ||
      image.height > kLargestImageSide) {
    return Status::Invalid("an image of " + std::to_string(image.width) + " x " +
                           std::to_string(image.height) + " pixels cannot be written as PNG");
  }
  std::vector<uint8_t> bytes;
  PngContext context;
  context.output = &bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return Status::OutOfMemory("no memory to write a PNG");
  }
  bool written = false;
  try {
    std::vector<png_bytep> rows =
        RowsOf(const_cast<uint8_t*>(image.pixels.data()), image.width, image.height);
    written = WriteRows(png, info, image.width, image.height, rows.data());
  } catch (const std::bad_alloc&) {
    strncpy(context.error, "out of memory", sizeof(context.error) - 1);
  }
  png_destroy_write_struct(&png, &info);
  if (!written) {
    std::string reason = std::string("cannot write the PNG: ") + context.error;
    return strcmp(context.error, "out of memory") == 0 ? Status::OutOfMemory(reason)
                                                       : Status::Invalid(reason);
  }
  return bytes;
}

}  // namespace morvane
