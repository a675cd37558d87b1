#pragma once
// Image files for the host program and tests.
// - PNG, 8 or 16 bits: straight alpha on disk, premultiplied in memory.
// - OpenEXR, half or float: premultiplied on disk, as that format has it, so stored as is.
// - .txt (writing only): every pixel's R, G, B, A and present further channels, for exact diffs.
// Files store the top row first while images keep row 0 at the bottom, so both directions flip.
#include <string>

#include "Dovado/Image.h"

namespace Dovado {

enum ImageFileFormat : int {
  IFF_Unknown = 0,
  IFF_PNG,
  IFF_EXR,
  IFF_Text,
};

// The format a file name asks for, by its extension (.png, .exr, .txt; any case).
ImageFileFormat ImageFormatOfName(const std::string& path);

struct ImageReadOptions {
  // 0: the file's own kind (PNG integer, OpenEXR float); DEPTH_Int16 or DEPTH_Float32 converts.
  int Depth = 0;
};

// Reads a PNG or OpenEXR file, recognised by its contents, into a new image (one reference for
// the caller). On failure returns null and sets error to a message that names the file.
Image* ReadImageFile(const std::string& path, std::string& error, const ImageReadOptions& options = {});

// The pixel aspects (x scale / y scale) OpenEXR files can store; PNG files store none.
constexpr double kMinPixelAspect = 1e-6, kMaxPixelAspect = 1e6;
inline bool PixelAspectStorable(double aspect) { return aspect >= kMinPixelAspect && aspect <= kMaxPixelAspect; }

struct ImageWriteOptions {
  int PngBits = 16;            // 8 or 16
  bool ExrHalf = false;        // half instead of float channels
  bool Premultiplied = false;  // PNG: the stored values as they are, without un-premultiplying
};

// Writes the image in the format of the file name. The data goes to a temporary file beside the
// target that is renamed over it at the end, so a failure never leaves a partial file. On failure
// returns false and sets error to a message that names the file.
bool WriteImageFile(const Image& image, const std::string& path, std::string& error, const ImageWriteOptions& options = {});

}  // namespace Dovado
