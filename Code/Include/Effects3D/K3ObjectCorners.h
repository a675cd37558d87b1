#pragma once
// The corners of one input polygon as the scene tools that copy polygons take them: at most the
// first four, each a new vertex copied from the input vertex, with its corner normal.
#include "Effects3D/K3Object.h"
#include "KVector.h"

struct K3PolyCorners {
  int count = 0;
  K3Vertex* vertices[4] = {nullptr, nullptr, nullptr, nullptr};
  KVector3 normals[4];
  KVector3 centre;

  K3PolyCorners() = default;
  K3PolyCorners(const K3PolyCorners&) = delete;
  K3PolyCorners& operator=(const K3PolyCorners&) = delete;
  // Frees the copies that no mesh took over.
  ~K3PolyCorners();

  // How corners take the polygon's normals: kAllOrFirst gives corner j normal j when the polygon
  // has one normal per corner and normal 0 otherwise; kEachWhileThere gives corner j normal j
  // while the polygon has one, then normal 0.
  enum NormalRule { kAllOrFirst, kEachWhileThere };

  // Copies the corners of polygon index of mesh with their normals by the rule; a polygon
  // without (valid) normal indices takes its face normal. False, with nothing copied, when a
  // corner names no vertex.
  bool Read(const K3Object& mesh, int index, NormalRule rule = kAllOrFirst);
  // Whether the polygon had normals of its own (else every corner took the face normal).
  bool hadNormals = false;
  // Hands the copies to mesh as a triangle or quad; fewer than three corners add nothing and
  // the copies are freed with this object.
  void AddTo(K3Object& mesh, int material);
};
