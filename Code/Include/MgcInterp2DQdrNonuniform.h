#pragma once
// A C1 piecewise-quadratic interpolant of one scalar given at scattered points: each triangle of
// the Delaunay triangulation is split around its inscribed centre into six sub-triangles, each
// carrying a quadratic patch, so that value and gradient join smoothly across every edge.
#include "MgcDelaunay2D.h"

namespace Mgc {

class Interp2DQdrNonuniform : public Delaunay2D {
 public:
  struct TriangleData {
    KVector2 center;        // the inscribed centre
    KVector2 intersect[3];  // split points on the edges V0V1, V1V2, V2V0
    float coeff[19];        // control ordinates of the six patches
  };

  // Every array is taken over (allocated with new[]): values F and derivatives Fx, Fy per vertex.
  Interp2DQdrNonuniform(int vertexCount, KVector2* vertices, float* F, float* Fx, float* Fy);
  // The derivatives are estimated from the triangles' planes.
  Interp2DQdrNonuniform(int vertexCount, KVector2* vertices, float* F);
  // Over a triangulation shared with (and outlived by) another object.
  Interp2DQdrNonuniform(Delaunay2D& triangulation, float* F, float* Fx, float* Fy);
  Interp2DQdrNonuniform(Delaunay2D& triangulation, float* F);
  Interp2DQdrNonuniform(const Interp2DQdrNonuniform&) = delete;
  Interp2DQdrNonuniform& operator=(const Interp2DQdrNonuniform&) = delete;
  ~Interp2DQdrNonuniform() override;

  // Value and gradient at p; false when p lies in no triangle.
  bool Evaluate(const KVector2& p, float& F, float& Fx, float& Fy) const;

  const float* GetF() const { return m_afF; }
  const float* GetFx() const { return m_afFx; }
  const float* GetFy() const { return m_afFy; }
  const TriangleData* GetTriangleData() const { return m_akTData; }
  const KVector2* GetEdgeCenters() const { return m_akECenter; }

 private:
  void EstimateDerivatives();
  void ProcessTriangles();
  void ComputeCrossEdgeIntersections(int t);
  void ComputeCoefficients(int t);
  // The point across edge j of triangle t: the neighbour's centre or the hull edge's midpoint.
  KVector2 CrossEdgePoint(int t, int j) const;

  float* m_afF;
  float* m_afFx;
  float* m_afFy;
  TriangleData* m_akTData;
  KVector2* m_akECenter;
};

}  // namespace Mgc
