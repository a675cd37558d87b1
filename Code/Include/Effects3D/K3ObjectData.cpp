/*
 * Turns a data set into a point cloud: each element of the position channel, read from its first
 * three floats, becomes one vertex coloured from the first four floats of the colour channel, and
 * a triangle whose three corners are that vertex holds it.
 */
#include "Effects3D/K3ObjectData.h"

#include <algorithm>

#include "KData.h"
#include "KDataChannel.h"

K3ObjectData::K3ObjectData(const K3ObjectDataData& block) {
  if (!block.data) return;
  const KDataChannel* position = block.data->GetChannel(block.positionName, KPT_Point3D);
  if (!position || position->floatStride < 3) return;
  const KDataChannel* colour = block.data->GetChannel(block.colorName, KPT_Color);
  // A colour channel with fewer than four floats per element is ignored, so every vertex is white.
  if (colour && colour->floatStride < 4) colour = nullptr;
  const int count = position->count;
  vertices.reserve(size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    KColor c(1.0f, 1.0f, 1.0f, 1.0f);
    if (colour && i < colour->count) {
      const float* f = colour->floatValues.data() + size_t(i) * size_t(colour->floatStride);
      c = KColor(f[0], f[1], f[2], f[3]);
    }
    const float* p = position->floatValues.data() + size_t(i) * size_t(position->floatStride);
    const int v = AddVertex(KVector3(p[0], p[1], p[2]), KVector2(0, 0), c, 1.0f);
    AddTriangle(v, v, v, 0, false);
  }
}
