#pragma once
// Shape Create 3D: a shape extruded into a solid, as a surface node.
#include <memory>
#include <string>

#include "Effects3D/K3ObjectShapeCreate.h"
#include "Effects3D/KEffectShapeCreate3D.h"
#include "KShapeGroup.h"
#include "VXF_Create3D.h"
#include "VXF_Create3DFrame.h"

struct KShapeCreate3DTraits {
  using Effect = KEffectShapeCreate3D;
  using Block = K3ObjectShapeCreateData;
  using Generator = K3ObjectShapeCreate;
  // A copy of the shape group, shared by copies of the data (nothing writes into it).
  struct Owned {
    std::shared_ptr<const KShapeGroup> shape;
  };
  static constexpr bool kFillsGivenData = false;
  static constexpr bool kSizeInputs = false;

  static void Own(Block& block, Owned& owned);
  // x and y -0.5 to 0.5, z within the depth and a little more.
  static void Box(const Block& block, Dovado::AABB& box);
  // Steps above kMaxShapeExtrudeSteps or walls above kMaxShapeExtrudeVertices fail the request.
  static bool Check(const Block& block, std::string& why);
};

class KDataShapeCreate3D : public KDataCreate3D<KShapeCreate3DTraits> {
 public:
  explicit KDataShapeCreate3D(Dovado::DovadoDoc* doc);
  KDataShapeCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  KDataShapeCreate3D(const KDataShapeCreate3D& other) = default;
  ~KDataShapeCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KDataShapeCreate3D); }

  Dovado::Data3D* CopyTagList(Dovado::TagList& tags) override;

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

class KInputsShapeCreate3D : public KInputsCreate3D<KShapeCreate3DTraits, KDataShapeCreate3D> {
 public:
  KInputsShapeCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~KInputsShapeCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KInputsShapeCreate3D); }

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

class KOperatorShapeCreate3D : public KOperatorCreate3D {
 public:
  KOperatorShapeCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~KOperatorShapeCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KOperatorShapeCreate3D); }

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};
