#pragma once
// Shared pieces of the image-file readers and writers.
#include <cstdio>
#include <string>
#include <type_traits>

#include "Dovado/Threads.h"
#include "ImageFile.h"

namespace Dovado {
namespace ImageFiles {

// A temporary file beside a target. It is removed unless Commit renames it over the target.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  bool Open(const std::string& target, std::string& error);
  FILE* Stream() const { return m_Stream; }
  const std::string& Path() const { return m_Path; }
  // Closes the stream and renames the file over the target.
  bool Commit(std::string& error);

 private:
  std::string m_Target, m_Path;
  FILE* m_Stream = nullptr;
  bool m_Committed = false;
};

// Runs fn(row) for every row < rows on the host's workers (each row writes only its own pixels);
// the first exception a row throws reaches the caller after every row has run.
template <class F>
void ForEachRow(int rows, F&& fn) {
  using Fn = std::remove_reference_t<F>;
  RunOnWorkers(rows, [](void* context, int row) { (*static_cast<Fn*>(context))(row); }, &fn);
}

// Straight-alpha 16-bit values from a premultiplied pixel, and back.
void Unpremultiply(const FltPixel& p, uint16_t out[4]);
void Unpremultiply(const Pixel& p, uint16_t out[4]);

Image* ReadPng(const std::string& path, FILE* file, int depth, std::string& error);
bool WritePng(const Image& image, const std::string& path, const ImageWriteOptions& options, std::string& error);
// The PNG into an open stream, flushed; path names it in messages (a full disk gives "path: cannot
// write PNG (No space left on device)").
bool WritePngStream(const Image& image, FILE* file, const std::string& path, const ImageWriteOptions& options,
                    std::string& error);
// Reads from file (positioned anywhere; the reader seeks) and leaves it open for the caller.
Image* ReadExr(const std::string& path, FILE* file, int depth, std::string& error);
bool WriteExr(const Image& image, const std::string& path, const ImageWriteOptions& options, std::string& error);
bool WriteText(const Image& image, const std::string& path, std::string& error);

}  // namespace ImageFiles
}  // namespace Dovado
