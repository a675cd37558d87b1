#pragma once
// The primitive generator: one solid about two units across, centred on the origin, built from a
// plain parameter block (a subdivided cube, a UV sphere, a geodesic sphere, an open cylinder or a
// torus).
#include "Effects3D/K3Object.h"

struct K3ObjectCreateData {
  // 0 cube, 1 sphere, 2 geodesic sphere, 3 cylinder, 4 torus; 1024 a fixed geodesic sphere.
  int type = 0;
  // Geodesic sphere: 0 from a tetrahedron, 1 from an octahedron.
  int subtype = 0;
  int subdivisionX = 1;
  int subdivisionY = 1;
  int subdivisionZ = 1;
  float fraction = 1.0f;
  float radius = 0.0f;
  float subdivisionRadiality = 1.0f;
  float spherize = 1.0f;
  // When 1 or more, every polygon ends up with this material index.
  int material = 0;
};

// The largest number of polygons or vertices a block may ask for.
constexpr double kMaxCreatePrimitiveSize = 4.0 * 1024.0 * 1024.0;

// The number of polygons and of vertices the block asks for, whichever is larger, worked out in
// double so that no count overflows.
double K3ObjectCreateSize(const K3ObjectCreateData& block);

class K3ObjectCreate : public K3Object {
 public:
  // Reads the block only; a block above kMaxCreatePrimitiveSize gives an empty mesh.
  explicit K3ObjectCreate(const K3ObjectCreateData& block);

  void CreateCube(int nx, int ny, int nz, float spherize);
  void CreateSphere(int nu, int nv, float radiality);
  void CreateGeosphere(int subtype, int n, float spherize);
  void CreateCylinder(int nx, int ny, int nz);
  void CreateTorus(float radius, int nx, int ny, float fraction);
};
