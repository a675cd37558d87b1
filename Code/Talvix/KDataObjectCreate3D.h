#pragma once
// Object Create 3D's input set, which declares its nine host inputs itself, and its surface data,
// which holds a primitive block and builds the primitive whenever the host asks for geometry.
#include <Dovado/Operator3D.h>
#include <Dovado/Registry.h>
#include <Dovado/Scene3D.h>

#include "Effects3D/K3ObjectCreate.h"

class KDataObjectCreate3D : public Dovado::SurfaceData3D {
 public:
  explicit KDataObjectCreate3D(Dovado::DovadoDoc* doc);
  KDataObjectCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  KDataObjectCreate3D(const KDataObjectCreate3D& other);
  ~KDataObjectCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KDataObjectCreate3D); }

  bool Init();
  Dovado::Data3D* CopyTagList(Dovado::TagList& tags) override;
  // -1 to 1 on every axis.
  void BuildBoundingBox(Dovado::AABB& box) override;
  using Dovado::SurfaceData3D::CreateGeometryTagList;
  Dovado::Geometry3D* CreateGeometryTagList(Dovado::TagList& tags) override;

  K3ObjectCreateData block;

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

class KDataObjectCreateInputs3D : public Dovado::SurfaceInputs3D {
 public:
  static constexpr int kInputCount = 9;
  // The inputs in order: type, subtype, subdivision x, y, z, fraction, radius, spherize,
  // subdivision radiality.
  Dovado::Input* inputs[kInputCount] = {};

  KDataObjectCreateInputs3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                            const Dovado::TagList& tags);
  ~KDataObjectCreateInputs3D() override;
  uint32_t SizeOf() override { return sizeof(KDataObjectCreateInputs3D); }

  bool Init() { return true; }
  bool AddInputsTagList(const Dovado::TagList& tags) override;
  bool NotifyChanged(Dovado::Input* input, Dovado::Parameter* p, double time, Dovado::TagList* tags) override;
  void ShowInputs(bool show) override;
  // Fills the data given, or a new KDataObjectCreate3D, from the request. A primitive above the
  // mesh size limit fails the request and gives no data.
  Dovado::Data3D* ProcessTagList(Dovado::Request* req, Dovado::Data3D* data, Dovado::TagList& tags) override;

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};
