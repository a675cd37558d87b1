#pragma once
// The mesh-warp specification: a regular grid of points whose rows and columns are read as
// smooth curves; the mesh warp carries the image from the source grid onto the destination grid.
// A mesh never gains or loses points.
#include "KSpecificationGrid.h"

class KSpline;

class KSpecificationMesh : public KSpecificationGrid {
 public:
  // A regular grid over 0..1, source equal to destination; specification type 1.
  KSpecificationMesh(int rows, int columns);

  using KControlList::Copy;
  // Same size, points, and subdivisions; empty history, frame on, own flags 0.
  KControl* Copy() override;
  // Positions blended towards other's (read as a mesh of the same size); the rest from this one.
  KControl* InterpolateWith(KControl* other, float t) override;
  KSpecification* SpacialInterpolate(float t1, float t2) override;
  // Source curves below mode 4, destination curves from mode 1, then the points and the frame.
  void Draw(void* info, DrawHost* host) override;
  // Every destination becomes the warp's F of it.
  void Apply(KEffectWarp* warp) override;
  void ApplyHistory(void* info, KHistory* history) override;
  bool AddItem(void*, KVector2*, int) override { return false; }
  bool RemoveItem(void*) override { return false; }
  virtual bool AddItem(KVector2*, int) { return false; }
  virtual bool RemoveItem() { return false; }

  // New splines the caller deletes, already sampled: which 0 the sources, 1 the destinations.
  KSpline* GetHorizontalSpline(int which, int row, int samples) const;
  KSpline* GetVerticalSpline(int which, int column, int samples) const;

 private:
  // A mesh of the same size with every point's flags and type, and the subdivisions.
  KSpecificationMesh* EmptyLike() const;
};
