/*
 * Builds surface geometry from a mesh source. ProcessTagList makes or reuses the surface data and
 * copies the input set's mesh source into it. The data's CreateGeometryTagList later asks that
 * source for a mesh and turns it into one host geometry.
 */
#include "VXF_Surface3D.h"

#include "Effects3D/K3ObjectGeometry.h"

// ---- VX_SurfaceData3D ----

VX_SurfaceData3D::VX_SurfaceData3D(Dovado::DovadoDoc* doc) : Dovado::SurfaceData3D(doc) {}

VX_SurfaceData3D::VX_SurfaceData3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                   const Dovado::TagList& tags)
    : Dovado::SurfaceData3D(reg, table, tags) {}

// A copy points at the same mesh source as the data it was copied from.
VX_SurfaceData3D::VX_SurfaceData3D(const VX_SurfaceData3D& other)
    : Dovado::SurfaceData3D(other), meshSource(other.meshSource) {}

VX_SurfaceData3D::~VX_SurfaceData3D() = default;

bool VX_SurfaceData3D::Init() {
  meshSource = nullptr;
  GeomCache = 0;
  return true;
}

Dovado::Data3D* VX_SurfaceData3D::CopyTagList(Dovado::TagList&) { return new VX_SurfaceData3D(*this); }

void VX_SurfaceData3D::BuildBoundingBox(Dovado::AABB& box) {
  // The box is fixed and does not follow the mesh: a mesh spanning 0 to 10 still reports -1 to 1.
  box.Min[0] = box.Min[1] = box.Min[2] = -1.0f;
  box.Max[0] = box.Max[1] = box.Max[2] = 1.0f;
  box.Empty = false;
}

bool VX_SurfaceData3D::CreateGeometryTagList(std::vector<Dovado::Geometry3D*>& list, Dovado::TagList&) {
  // Without a source the conversion is given a null mesh.
  K3Object* mesh = meshSource ? meshSource->NewMesh() : nullptr;
  // On running out of memory the conversion has deleted the mesh already.
  Dovado::Geometry3D* geometry = GeometryFromObject(GetDoc(), mesh, this, -1);
  delete mesh;
  // A null geometry adds nothing to the list and still counts as success.
  if (!geometry) return true;
  try {
    list.push_back(geometry);
  } catch (...) {
    // If the list cannot grow, the geometry's reference is released before the host's
    // out-of-memory exception is thrown.
    geometry->Recycle();
    throw Dovado::OutOfMemoryException3D();
  }
  return true;
}

// ---- VX_SurfaceInputs3D ----

VX_SurfaceInputs3D::VX_SurfaceInputs3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                       const Dovado::TagList& tags)
    : Dovado::SurfaceInputs3D(reg, table, tags) {}

VX_SurfaceInputs3D::~VX_SurfaceInputs3D() = default;

bool VX_SurfaceInputs3D::Init() {
  first = nullptr;
  operatorFlag = false;
  return true;
}

bool VX_SurfaceInputs3D::AddInputsTagList(const Dovado::TagList& tags) {
  Dovado::SurfaceInputs3D::AddInputsTagList(tags);
  return true;
}

bool VX_SurfaceInputs3D::NotifyChanged(Dovado::Input* input, Dovado::Parameter* p, double time,
                                       Dovado::TagList* tags) {
  return Dovado::SurfaceInputs3D::NotifyChanged(input, p, time, tags);
}

void VX_SurfaceInputs3D::ShowInputs(bool show) { Dovado::SurfaceInputs3D::ShowInputs(show); }

Dovado::Data3D* VX_SurfaceInputs3D::ProcessTagList(Dovado::Request* req, Dovado::Data3D* data,
                                                   Dovado::TagList& tags) {
  if (!data) {
    auto* made = new VX_SurfaceData3D(GetDoc());
    if (!made) throw Dovado::OutOfMemoryException3D();
    made->SetRegistry(&VX_SurfaceData3D::Reg);
    data = made;
  }
  // Data of any other type is passed on to the base without a mesh source.
  if (auto* surface = dynamic_cast<VX_SurfaceData3D*>(data)) surface->meshSource = meshSource;
  return Dovado::SurfaceInputs3D::ProcessTagList(req, data, tags);
}
