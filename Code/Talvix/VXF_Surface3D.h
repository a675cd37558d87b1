#pragma once
// A generic input set and surface data of the create-3D kind: the data builds its geometry from
// a mesh that a separate mesh source makes. Both are registered with the host; no tool of the
// plug-in makes them, and nothing in the plug-in sets a mesh source.
#include <Dovado/Operator3D.h>
#include <Dovado/Registry.h>
#include <Dovado/Scene3D.h>

class K3Object;

// Makes the mesh a surface data turns into geometry.
class K3MeshSource {
 public:
  virtual ~K3MeshSource() = default;
  // A new mesh that the caller deletes, or null.
  virtual K3Object* NewMesh() = 0;
};

class VX_SurfaceData3D : public Dovado::SurfaceData3D {
 public:
  explicit VX_SurfaceData3D(Dovado::DovadoDoc* doc);
  VX_SurfaceData3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  VX_SurfaceData3D(const VX_SurfaceData3D& other);
  ~VX_SurfaceData3D() override;
  uint32_t SizeOf() override { return sizeof(VX_SurfaceData3D); }

  bool Init();
  Dovado::Data3D* CopyTagList(Dovado::TagList& tags) override;
  // -1 to 1 on every axis.
  void BuildBoundingBox(Dovado::AABB& box) override;
  using Dovado::SurfaceData3D::CreateGeometryTagList;
  // Appends the geometry of the source's mesh; nothing without a source or mesh.
  bool CreateGeometryTagList(std::vector<Dovado::Geometry3D*>& list, Dovado::TagList& tags) override;

  // Not owned.
  K3MeshSource* meshSource = nullptr;

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

class VX_SurfaceInputs3D : public Dovado::SurfaceInputs3D {
 public:
  VX_SurfaceInputs3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~VX_SurfaceInputs3D() override;
  uint32_t SizeOf() override { return sizeof(VX_SurfaceInputs3D); }

  bool Init();
  bool AddInputsTagList(const Dovado::TagList& tags) override;
  bool NotifyChanged(Dovado::Input* input, Dovado::Parameter* p, double time, Dovado::TagList* tags) override;
  void ShowInputs(bool show) override;
  // Uses the data given, or a new VX_SurfaceData3D, and hands it the mesh source.
  Dovado::Data3D* ProcessTagList(Dovado::Request* req, Dovado::Data3D* data, Dovado::TagList& tags) override;

  void* first = nullptr;
  // Set by the transform-3-D operator base that asked for the set.
  bool operatorFlag = false;
  K3MeshSource* meshSource = nullptr;

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};
