#pragma once
// Fold Create 3D: a rectangle that unfolds cell by cell, as a surface node. Its size comes from
// the material (the size inputs are replaced by it when the scene is made).
#include <memory>
#include <string>

#include "Effects3D/K3ObjectFold.h"
#include "Effects3D/KEffectFoldCreate3D.h"
#include "KImage.h"
#include "VXF_Create3D.h"
#include "VXF_Create3DFrame.h"

struct KFoldCreate3DTraits {
  using Effect = KEffectFoldCreate3D;
  using Block = K3ObjectFoldData;
  using Generator = K3ObjectFold;
  // The fold map with a use of its own.
  struct Owned {
    std::shared_ptr<KImage> map;
  };
  static constexpr bool kFillsGivenData = true;
  static constexpr bool kSizeInputs = true;

  static void Own(Block& block, Owned& owned);
  // Out by one cell on either side in x and y, and by the larger cell size in z.
  static void Box(const Block& block, Dovado::AABB& box);
  // Cell counts above kMaxFoldCells fail the request.
  static bool Check(const Block& block, std::string& why);
};

class KDataFoldCreate3D : public KDataCreate3D<KFoldCreate3DTraits> {
 public:
  explicit KDataFoldCreate3D(Dovado::DovadoDoc* doc);
  KDataFoldCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  KDataFoldCreate3D(const KDataFoldCreate3D& other) = default;
  ~KDataFoldCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KDataFoldCreate3D); }

  bool Init();
  Dovado::Data3D* CopyTagList(Dovado::TagList& tags) override;

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

class KInputsFoldCreate3D : public KInputsCreate3D<KFoldCreate3DTraits, KDataFoldCreate3D> {
 public:
  KInputsFoldCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~KInputsFoldCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KInputsFoldCreate3D); }

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

class KOperatorFoldCreate3D : public KOperatorCreate3D {
 public:
  KOperatorFoldCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~KOperatorFoldCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KOperatorFoldCreate3D); }

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;

 protected:
  void SizeFromMaterial(Dovado::SurfaceData3D* surface, Dovado::MtlData* material) override;
};
