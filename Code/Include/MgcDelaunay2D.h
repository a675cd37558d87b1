#pragma once
// Delaunay triangulation of scattered points of the plane by incremental circumcircle insertion.
// The result: counterclockwise triangles with their neighbours across each edge, the edges with
// the one or two triangles beside them, and one "extra" triangle standing outside every hull edge
// so that each neighbour entry names something.
#include "MgcVector2.h"

namespace Mgc {

class Delaunay2D {
 public:
  struct Edge {
    int vertex[2];
    int triangle[2];  // the second is -1 for an edge on the hull
  };
  // Vertices V0, V1, V2 counterclockwise; adjacent[j] is across the edge Vj -> Vj+1, an entry at
  // or above the triangle count naming an extra triangle. An extra triangle keeps the two hull
  // vertices where they stand in its real triangle and -1 in the third place; its adjacency
  // entries mean nothing.
  struct Triangle {
    int vertex[3];
    int adjacent[3];
  };

  // Takes over vertices (allocated with new[]). Fewer than 3 vertices, a null array or a
  // coordinate that is not finite give no triangles.
  Delaunay2D(int vertexCount, KVector2* vertices);
  // Shares every array of other, which must outlive this object.
  Delaunay2D(Delaunay2D& other);
  Delaunay2D& operator=(const Delaunay2D&) = delete;
  virtual ~Delaunay2D();

  int GetVertexCount() const { return m_iVertexQuantity; }
  const KVector2* GetVertices() const { return m_akVertex; }
  int GetEdgeCount() const { return m_iEdgeQuantity; }
  const Edge* GetEdges() const { return m_akEdge; }
  int GetTriangleCount() const { return m_iTriangleQuantity; }
  const Triangle* GetTriangles() const { return m_akTriangle; }
  int GetExtraTriangleCount() const { return m_iExtraTriangleQuantity; }
  const Triangle* GetExtraTriangles() const { return m_akExtraTriangle; }
  float GetXMin() const { return m_fXMin; }
  float GetXMax() const { return m_fXMax; }
  float GetXRange() const { return m_fXRange; }
  float GetYMin() const { return m_fYMin; }
  float GetYMax() const { return m_fYMax; }
  float GetYRange() const { return m_fYRange; }

  // Barycentric coordinates of p in (V0, V1, V2). A degenerate triangle (zero determinant) gives
  // (1/3, 1/3, 1/3) and false.
  static bool ComputeBarycenter(const KVector2& V0, const KVector2& V1, const KVector2& V2, const KVector2& p,
                                float* bary);
  // Inside or on a counterclockwise triangle, allowing 1e-6 outside each edge.
  static bool InTriangle(const KVector2& V0, const KVector2& V1, const KVector2& V2, const KVector2& p);
  static void ComputeInscribedCenter(const KVector2& V0, const KVector2& V1, const KVector2& V2,
                                     KVector2& center);

  static const float ms_fEpsilon;
  static const float ms_fRange;
  static const int ms_iTSize;

 protected:
  bool m_bOwner;
  int m_iVertexQuantity;
  KVector2* m_akVertex;
  float m_fXMin, m_fXMax, m_fXRange;
  float m_fYMin, m_fYMax, m_fYRange;
  int m_iEdgeQuantity;
  Edge* m_akEdge;
  int m_iTriangleQuantity;
  Triangle* m_akTriangle;
  int m_iExtraTriangleQuantity;
  Triangle* m_akExtraTriangle;

 private:
  void Triangulate();
  void BuildEdgesAndAdjacency();
};

}  // namespace Mgc
