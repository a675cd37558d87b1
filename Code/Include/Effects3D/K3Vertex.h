#pragma once
// One mesh vertex. Its polys list names the polygons that use it, by index in the mesh; the
// mesh renumbers those indices explicitly whenever it removes polygons.
#include <vector>

#include "KColor.h"
#include "KVector.h"

class K3Object;

class K3Vertex {
 public:
  KVector3 position;
  KVector2 uv{1.0f, 1.0f};
  KColor color{1.0f, 1.0f, 1.0f, 1.0f};
  std::vector<int> polys;
  float weight = 1.0f;
  int flags = 0;
  int element = -1;

  explicit K3Vertex(const KVector3& position);
  K3Vertex(const KVector3& position, const KVector2& uv, const KColor& color, float weight);
  // Takes position, texture coordinate and colour only: a copy belongs to no polygon and no
  // element until the mesh it joins says so.
  K3Vertex(const K3Vertex& other);
  K3Vertex& operator=(const K3Vertex&) = delete;

  bool ZPositive() const { return position.z >= 0.0f; }

  // New vertices owned by the caller. All copy position, uv, colour, weight, flags and element;
  // the Offset forms also copy polys with polyOffset added to every entry.
  K3Vertex* CopyOfValues() const;
  K3Vertex* OffsetOf(int polyOffset) const;
  // Position scaled, then moved.
  K3Vertex* OffsetModifyOf(int polyOffset, const KVector3& move, float scale) const;
  // As above with the colour replaced; the last argument has no effect.
  K3Vertex* OffsetModifyOf(int polyOffset, const KVector3& move, float scale, const KColor& color, int) const;
  // Position, uv, colour and weight blended t of the way to other; flags and element of this
  // vertex; no polygons.
  K3Vertex* InterpolateOf(const K3Vertex* other, float t) const;
  // The point of the edge to other at z = 0 (this vertex's values when both z are equal);
  // the blend factor goes to *t when t is not null.
  K3Vertex* CutZOf(const K3Vertex* other, float* t) const;
  bool PolyInCommon(const K3Vertex* other) const;
  // Labels this vertex and everything connected to it with e, unless labelled already.
  void ElementSet(K3Object* mesh, int e);
};
