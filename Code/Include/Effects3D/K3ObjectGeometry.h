#pragma once
// Conversion between the mesh and the host's geometry.
//
// GeometryToObject reads positions and normals through a matrix (normals by its upper-left 3 x 3
// part, not normalised). Texture coordinates (type 23), colours (type 6) and, for point geometry,
// scales (type 15) are read only from a stream that covers the positions and shares their index
// list; otherwise vertices take uv (0, 0), white and weight 1. Faces of type 3, 4 and 5 become
// polygons that no vertex lists; a face with an index outside its stream is left out. Without a
// position stream the mesh is empty. maxMaterial is the highest material id read.
//
// GeometryFromObject writes triangles (type 3) when the mesh holds triangles only, else quads
// (type 4): a triangle repeats its last corner, a larger polygon is split into a fan of
// triangles. A corner without a normal of its own uses its polygon's face normal.
#include <Dovado/Geometry3D.h>
#include <Dovado/Scene3D.h>
#include <Dovado/Types.h>

#include "Effects3D/K3Object.h"

// A new mesh that the caller owns.
K3Object* GeometryToObject(Dovado::Geometry3D* geometry, Dovado::Matrix4f& matrix);
// A new geometry (one reference for the caller), or null for a null mesh. The caller keeps the
// mesh, except when memory runs out: then the mesh is deleted, whatever was built released, and
// Dovado::OutOfMemoryException3D thrown.
Dovado::Geometry3D* GeometryFromObject(Dovado::DovadoDoc* doc, K3Object* mesh, Dovado::SurfaceData3D* surface,
                                       int minMaterials);
