#pragma once
// Helpers of the scan-conversion and composing tests: images with a pixel aspect, shapes built
// from corner lists, and the coverage of a channel.
#include <Dovado/Image.h>
#include <Dovado/Threads.h>

#include <memory>
#include <vector>

#include "KImage.h"
#include "KImageChannel.h"
#include "KImageTestSupport.h"
#include "KShape.h"

namespace channeltest {

using KImageTests::Depth;

inline std::unique_ptr<KImage> NewImage(int width, int height, Depth depth = Depth::Int16, double xScale = 1.0,
                                         double yScale = 1.0) {
  using namespace Dovado;
  TagList tags{TagItem(IMG_Width, width), TagItem(IMG_Height, height),
               TagItem(IMG_Depth, depth == Depth::Float32 ? int(DEPTH_Float32) : int(DEPTH_Int16)),
               TagItem(IMG_XScale, xScale), TagItem(IMG_YScale, yScale)};
  return std::unique_ptr<KImage>(ImageFromHost(NewImageTagList(tags), true));
}

// One contour through the corners in order; closed unless told otherwise.
inline void AddPolygon(KShape& s, const std::vector<KVector2>& corners, bool close = true,
                       ShapeWindingMode mode = SWM_Rule) {
  for (size_t i = 0; i < corners.size(); ++i) {
    const bool last = i + 1 == corners.size();
    auto* p = new KShapePoint(corners[i], i == 0 ? SPT_Move : SPT_Line, last && close);
    p->winding = mode;
    s.AddPoint(p);
  }
}

// An axis-aligned rectangle, counter-clockwise with y up (clockwise when reversed).
inline void AddRect(KShape& s, float x0, float y0, float x1, float y1, bool reversed = false,
                    ShapeWindingMode mode = SWM_Rule) {
  if (reversed) {
    AddPolygon(s, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, true, mode);
  } else {
    AddPolygon(s, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true, mode);
  }
}

inline std::vector<uint8_t> Coverage(const KImageChannel& c) {
  return std::vector<uint8_t>(c.buffer, c.buffer + size_t(c.width) * size_t(c.height));
}

inline uint8_t At(const KImageChannel& c, int x, int y) { return c.buffer[size_t(y) * size_t(c.width) + size_t(x)]; }

// Restores the default worker count when a test that changed it ends.
struct WorkerCount {
  explicit WorkerCount(int n) { Dovado::SetWorkerCount(n); }
  ~WorkerCount() { Dovado::SetWorkerCount(0); }
};

}  // namespace channeltest
