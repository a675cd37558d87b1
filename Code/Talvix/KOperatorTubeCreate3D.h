#pragma once
// Tube Create 3D: a profile swept along a path through up to 64 points, as a surface node.
#include <memory>
#include <string>

#include "Effects3D/K3ObjectTube.h"
#include "Effects3D/KEffectTubeCreate3D.h"
#include "KLookUpTable.h"
#include "KShapeGroup.h"
#include "VXF_Create3D.h"
#include "VXF_Create3DFrame.h"

struct KTubeCreate3DTraits {
  using Effect = KEffectTubeCreate3D;
  using Block = K3ObjectTubeData;
  using Generator = K3ObjectTube;
  // Copies of the profile shape and the taper and twist curves.
  struct Owned {
    std::shared_ptr<const KShapeGroup> shape;
    std::shared_ptr<KLookUpTable> taper, twist;
  };
  static constexpr bool kFillsGivenData = false;
  static constexpr bool kSizeInputs = false;

  static void Own(Block& block, Owned& owned);
  // -10 to 10 on every axis.
  static void Box(const Block& block, Dovado::AABB& box);
  // Path samples above kMaxTubeSamples or meshes above kMaxTubeVertices fail the request.
  static bool Check(const Block& block, std::string& why);
};

class KDataTubeCreate3D : public KDataCreate3D<KTubeCreate3DTraits> {
 public:
  explicit KDataTubeCreate3D(Dovado::DovadoDoc* doc);
  KDataTubeCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  KDataTubeCreate3D(const KDataTubeCreate3D& other) = default;
  ~KDataTubeCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KDataTubeCreate3D); }

  Dovado::Data3D* CopyTagList(Dovado::TagList& tags) override;

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

class KInputsTubeCreate3D : public KInputsCreate3D<KTubeCreate3DTraits, KDataTubeCreate3D> {
 public:
  KInputsTubeCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~KInputsTubeCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KInputsTubeCreate3D); }

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

class KOperatorTubeCreate3D : public KOperatorCreate3D {
 public:
  KOperatorTubeCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~KOperatorTubeCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KOperatorTubeCreate3D); }

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};
