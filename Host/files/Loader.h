#pragma once
// Loader: the host's file source. It serves a PNG or OpenEXR file, or a numbered sequence of
// them, as an image: straight alpha on disk becomes premultiplied in memory, integer or float
// depth as asked, scaled down for proxy renders (with the full size in the image's attributes)
// and split into fields for field renders.
//
// Inputs: "File" (a name, or a pattern with %04d for the frame number), "Depth" (Auto: PNG
// integer, OpenEXR float; Int; Float), "FirstFrame" and "LastFrame" (the frames a sequence has;
// with LastFrame below FirstFrame, as by default, the frames found on disk). A time t shows frame
// floor(t + 0.001); a frame outside the range gives no image. Output "Output" (main 1).
#include <string>

#include "Dovado/Operator.h"

namespace Dovado {

class Image;

class Loader : public ThreadedOperator {
 public:
  Loader(const Registry* reg, const ScriptVal& table, const TagList& tags);
  ~Loader() override;
  uint32_t SizeOf() override { return sizeof(Loader); }

  void Process(Request* req) override;

  // Enters the Loader into the class registry; later calls do nothing. The Loader lives in a
  // static library, so programs and tests call this before making tools by ID.
  static bool Enter();
  static ID ClassID;

 private:
  // The file's image at the loader's depth (one reference for the caller), or null with error.
  Image* Decode(const std::string& path, int depth, std::string& error);
  // The file name for the request, or empty when the time is outside the sequence.
  bool FileForTime(Request* req, const std::string& name, std::string& path, std::string& error);

  Input* m_File = nullptr;
  Input* m_Depth = nullptr;
  Input* m_First = nullptr;
  Input* m_Last = nullptr;
  Output* m_Output = nullptr;
  // The latest decoded file, so that a still image is read once for a whole frame range.
  std::string m_CachedPath;
  int m_CachedDepth = 0;
  Image* m_Cached = nullptr;
};

}  // namespace Dovado
