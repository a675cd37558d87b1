// PNG through libpng. libpng reports errors by a long jump, so the jumping calls sit in small
// functions whose frames hold nothing with a destructor: every resource lives in a state
// object owned by the caller, which releases it on either path.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ImageFileInternal.h"

namespace Dovado {
namespace ImageFiles {

namespace {

struct PngState {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  bool Writing = false;
  char Message[256] = "";

  ~PngState() {
    if (!Png) return;
    if (Writing) png_destroy_write_struct(&Png, Info ? &Info : nullptr);
    else png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr);
  }
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngState*>(png_get_error_ptr(png));
  std::snprintf(state->Message, sizeof state->Message, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng's own writer says only "Write Error" when the disk is full; these keep the system's reason.
void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
  if (std::fwrite(data, 1, length, static_cast<FILE*>(png_get_io_ptr(png))) != length)
    png_error(png, std::strerror(errno ? errno : EIO));
}

void OnPngFlush(png_structp png) {
  if (std::fflush(static_cast<FILE*>(png_get_io_ptr(png))) != 0) png_error(png, std::strerror(errno ? errno : EIO));
}

// Decoded pixels: straight RGBA, 16 bits big-endian, top row first.
struct PngPixels {
  png_uint_32 Width = 0, Height = 0;
  std::vector<png_byte> Bytes;
  std::vector<png_bytep> Rows;
};

bool ReadHeader(PngState& s, FILE* file, PngPixels& px) {
  if (setjmp(png_jmpbuf(s.Png))) return false;
  png_init_io(s.Png, file);
  png_read_info(s.Png, s.Info);
  px.Width = png_get_image_width(s.Png, s.Info);
  px.Height = png_get_image_height(s.Png, s.Info);
  return true;
}

// Called once the claimed size was found acceptable: the row buffers of libpng depend on it.
bool SetUpDecoding(PngState& s) {
  if (setjmp(png_jmpbuf(s.Png))) return false;
  // Every kind of PNG becomes 16-bit RGBA.
  png_set_expand(s.Png);
  png_set_expand_16(s.Png);
  png_set_gray_to_rgb(s.Png);
  png_set_add_alpha(s.Png, 0xFFFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(s.Png);
  png_read_update_info(s.Png, s.Info);
  if (png_get_channels(s.Png, s.Info) != 4 || png_get_bit_depth(s.Png, s.Info) != 16) {
    std::snprintf(s.Message, sizeof s.Message, "unsupported pixel layout");
    return false;
  }
  return true;
}

bool ReadBody(PngState& s, PngPixels& px) {
  if (setjmp(png_jmpbuf(s.Png))) return false;
  png_read_image(s.Png, px.Rows.data());
  png_read_end(s.Png, nullptr);
  return true;
}

inline uint32_t BigEndian16(const png_byte* b) { return uint32_t(b[0]) << 8 | b[1]; }

// Row by row on the workers: libpng decodes the rows in order on this thread, but the byte order
// and the alpha of each row are independent of the others.
void StorePixels(const PngPixels& px, Image& image) {
  ForEachRow(image.Height, [&](int row) {
    const png_byte* in = px.Rows[size_t(row)];
    const int y = image.Height - 1 - row;
    for (int x = 0; x < image.Width; ++x, in += 8) {
      const uint32_t r = BigEndian16(in), g = BigEndian16(in + 2), b = BigEndian16(in + 4), a = BigEndian16(in + 6);
      if (image.IsFloat()) {
        FltPixel p;
        const float alpha = a / 65535.0f;
        p.R = r / 65535.0f * alpha; p.G = g / 65535.0f * alpha; p.B = b / 65535.0f * alpha; p.A = alpha;
        image.SetPixel(x, y, p);
      } else {
        Pixel p;
        p.R = (r * a + 32767u) / 65535u; p.G = (g * a + 32767u) / 65535u; p.B = (b * a + 32767u) / 65535u; p.A = a;
        image.SetPixel(x, y, p);
      }
    }
  });
}

bool WriteRows(PngState& s, FILE* file, PngPixels& px, int bits) {
  if (setjmp(png_jmpbuf(s.Png))) return false;
  png_set_write_fn(s.Png, file, OnPngWrite, OnPngFlush);
  png_set_IHDR(s.Png, s.Info, px.Width, px.Height, bits, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(s.Png, s.Info);
  png_write_image(s.Png, px.Rows.data());
  png_write_end(s.Png, nullptr);
  return true;
}

// The picture as straight (or, when asked, stored) RGBA of the given bits, top row first.
void EncodePixels(const Image& image, const ImageWriteOptions& options, PngPixels& px) {
  const int bytesPerChannel = options.PngBits == 8 ? 1 : 2;
  const size_t rowBytes = size_t(image.Width) * 4 * bytesPerChannel;
  px.Width = png_uint_32(image.Width);
  px.Height = png_uint_32(image.Height);
  px.Bytes.resize(rowBytes * size_t(image.Height));
  px.Rows.resize(size_t(image.Height));
  for (int row = 0; row < image.Height; ++row) px.Rows[size_t(row)] = px.Bytes.data() + rowBytes * size_t(row);
  // Row by row on the workers; libpng then compresses the finished rows in order.
  ForEachRow(image.Height, [&](int row) {
    png_byte* out = px.Rows[size_t(row)];
    const uint8_t* in = image.GetRowPtr(image.Height - 1 - row);
    for (int x = 0; x < image.Width; ++x, in += image.PixelStride()) {
      uint16_t v[4];
      if (options.Premultiplied || !image.IsFloat()) {
        Pixel p;
        image.ReadPixel(in, p);
        if (options.Premultiplied) {
          const uint32_t stored[4] = {p.R, p.G, p.B, p.A};
          for (int c = 0; c < 4; ++c) v[c] = uint16_t(std::min(stored[c], 65535u));
        } else {
          Unpremultiply(p, v);
        }
      } else {
        FltPixel f;
        image.ReadPixel(in, f);
        Unpremultiply(f, v);
      }
      for (int c = 0; c < 4; ++c) {
        if (bytesPerChannel == 1) {
          *out++ = png_byte((uint32_t(v[c]) * 255u + 32767u) / 65535u);
        } else {
          *out++ = png_byte(v[c] >> 8);
          *out++ = png_byte(v[c] & 0xFF);
        }
      }
    }
  });
}

}  // namespace

Image* ReadPng(const std::string& path, FILE* file, int depth, std::string& error) {
  PngState s;
  s.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, OnPngError, OnPngWarning);
  if (s.Png) s.Info = png_create_info_struct(s.Png);
  if (!s.Png || !s.Info) {
    error = path + ": out of memory reading PNG";
    return nullptr;
  }
  PngPixels px;
  if (!ReadHeader(s, file, px)) {
    error = path + ": corrupt PNG file (" + s.Message + ")";
    return nullptr;
  }
  // The header may claim any size; nothing of that size is allocated before it is checked.
  std::string why;
  if (!ImageSizeAllowed(px.Width, px.Height, why)) {
    error = path + ": " + why;
    return nullptr;
  }
  if (!SetUpDecoding(s)) {
    error = path + ": corrupt PNG file (" + s.Message + ")";
    return nullptr;
  }
  Image* image = NewImageTagList(TagList{TagItem(IMG_Width, int64_t(px.Width)), TagItem(IMG_Height, int64_t(px.Height)),
                                         TagItem(IMG_Depth, depth == DEPTH_Float32 ? DEPTH_Float32 : DEPTH_Int16)});
  if (!image) {
    error = path + ": " + ImageNotMade(px.Width, px.Height);
    return nullptr;
  }
  try {
    const size_t rowBytes = size_t(px.Width) * 8;
    px.Bytes.resize(rowBytes * px.Height);
    px.Rows.resize(px.Height);
    for (png_uint_32 y = 0; y < px.Height; ++y) px.Rows[y] = px.Bytes.data() + rowBytes * y;
  } catch (const std::bad_alloc&) {
    image->Recycle();
    error = path + ": out of memory reading PNG";
    return nullptr;
  }
  try {
    if (!ReadBody(s, px)) {
      image->Recycle();
      error = path + ": corrupt or truncated PNG file (" + s.Message + ")";
      return nullptr;
    }
    StorePixels(px, *image);
  } catch (...) {
    image->Recycle();  // memory ran out while the rows were stored (on the workers)
    throw;
  }
  return image;
}

bool WritePng(const Image& image, const std::string& path, const ImageWriteOptions& options, std::string& error) {
  TempFile temp;
  return temp.Open(path, error) && WritePngStream(image, temp.Stream(), path, options, error) && temp.Commit(error);
}

bool WritePngStream(const Image& image, FILE* file, const std::string& path, const ImageWriteOptions& options,
                    std::string& error) {
  if (options.PngBits != 8 && options.PngBits != 16) {
    error = path + ": PNG files hold 8 or 16 bits a channel";
    return false;
  }
  PngPixels px;
  EncodePixels(image, options, px);
  PngState s;
  s.Writing = true;
  s.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, OnPngError, OnPngWarning);
  if (s.Png) s.Info = png_create_info_struct(s.Png);
  if (!s.Png || !s.Info) {
    error = path + ": out of memory writing PNG";
    return false;
  }
  if (!WriteRows(s, file, px, options.PngBits)) {
    error = path + ": cannot write PNG (" + s.Message + ")";
    return false;
  }
  // What is still buffered reaches the file now, so that a full disk is reported here too.
  if (std::fflush(file) != 0) {
    error = path + ": cannot write PNG (" + std::strerror(errno ? errno : EIO) + ")";
    return false;
  }
  return true;
}

}  // namespace ImageFiles
}  // namespace Dovado
