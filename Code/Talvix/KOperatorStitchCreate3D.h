#pragma once
// Stitch Create 3D: the fold mesh of Fold Create 3D as a surface node, sized by the material. The
// input set and the surface data are registered; the operator is not (no menu offers the tool).
#include <string>

#include "Effects3D/K3ObjectFold.h"
#include "Effects3D/KEffectStitchCreate3D.h"
#include "KOperatorFoldCreate3D.h"
#include "VXF_Create3D.h"
#include "VXF_Create3DFrame.h"

// The fold block and generator; a new data object for every request, whatever the host hands over.
struct KStitchCreate3DTraits : KFoldCreate3DTraits {
  using Effect = KEffectStitchCreate3D;
  static constexpr bool kFillsGivenData = false;
  static constexpr bool kSizeInputs = true;
  // Cell counts above kMaxFoldCells fail the request.
  static bool Check(const Block& block, std::string& why);
};

class KDataStitchCreate3D : public KDataCreate3D<KStitchCreate3DTraits> {
 public:
  explicit KDataStitchCreate3D(Dovado::DovadoDoc* doc);
  KDataStitchCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  KDataStitchCreate3D(const KDataStitchCreate3D& other) = default;
  ~KDataStitchCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KDataStitchCreate3D); }

  // Width and height 0 until a request sets them.
  bool Init();
  Dovado::Data3D* CopyTagList(Dovado::TagList& tags) override;

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

class KInputsStitchCreate3D : public KInputsCreate3D<KStitchCreate3DTraits, KDataStitchCreate3D> {
 public:
  KInputsStitchCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~KInputsStitchCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KInputsStitchCreate3D); }

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

class KOperatorStitchCreate3D : public KOperatorCreate3D {
 public:
  KOperatorStitchCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~KOperatorStitchCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KOperatorStitchCreate3D); }

  // Width r2, height r1 r3 / r0 of a material's size record (r0 .. r3); with r0 = 0 the block
  // keeps its height.
  static void SizeFromRecord(K3ObjectFoldData& block, const float record[4]);

 protected:
  // Width r2, height r1 r3 / r0 of the material's size record; with r0 = 0 the height stays the
  // input set's.
  void SizeFromMaterial(Dovado::SurfaceData3D* surface, Dovado::MtlData* material) override;
};
