#pragma once
// Heightfield Create 3D: elements with heights from one or two maps, as a surface node. Its size
// comes from the material (the size inputs are replaced by it when the scene is made).
#include <memory>
#include <string>

#include "Effects3D/K3ObjectHeightfield.h"
#include "Effects3D/KEffectHeightfieldCreate3D.h"
#include "KImage.h"
#include "VXF_Create3D.h"
#include "VXF_Create3DFrame.h"

struct KHeightfieldCreate3DTraits {
  using Effect = KEffectHeightfieldCreate3D;
  using Block = K3ObjectHeightfieldData;
  using Generator = K3ObjectHeightfield;
  // The two maps, each with a use of its own.
  struct Owned {
    std::shared_ptr<KImage> high, low;
  };
  static constexpr bool kFillsGivenData = true;
  static constexpr bool kSizeInputs = true;

  static void Own(Block& block, Owned& owned);
  // The rectangle, and in z the larger of the two maps' reach (scale plus offset).
  static void Box(const Block& block, Dovado::AABB& box);
  // Meshes above kMaxHeightfieldVertices fail the request.
  static bool Check(const Block& block, std::string& why);
};

class KDataHeightfieldCreate3D : public KDataCreate3D<KHeightfieldCreate3DTraits> {
 public:
  explicit KDataHeightfieldCreate3D(Dovado::DovadoDoc* doc);
  KDataHeightfieldCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  KDataHeightfieldCreate3D(const KDataHeightfieldCreate3D& other) = default;
  ~KDataHeightfieldCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KDataHeightfieldCreate3D); }

  bool Init();
  Dovado::Data3D* CopyTagList(Dovado::TagList& tags) override;

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

class KInputsHeightfieldCreate3D : public KInputsCreate3D<KHeightfieldCreate3DTraits, KDataHeightfieldCreate3D> {
 public:
  KInputsHeightfieldCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~KInputsHeightfieldCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KInputsHeightfieldCreate3D); }

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

class KOperatorHeightfieldCreate3D : public KOperatorCreate3D {
 public:
  KOperatorHeightfieldCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                               const Dovado::TagList& tags);
  ~KOperatorHeightfieldCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KOperatorHeightfieldCreate3D); }

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;

 protected:
  void SizeFromMaterial(Dovado::SurfaceData3D* surface, Dovado::MtlData* material) override;
};
