/*
 * Declares the World Position Create 3D node for the shared Create 3D templates. A traits struct
 * binds the effect, data-block and generator types and supplies the ownership, bounds and validity
 * hooks. The data, input-set and operator classes are thin classes on those templates, and each
 * carries its own class ID and registry.
 */
#pragma once
// World Position Create 3D: geometry sampled from an image of positions, as a surface node.
#include <memory>
#include <string>

#include "Effects3D/K3ObjectWorldSpace.h"
#include "Effects3D/KEffectWorldSpaceCreate3D.h"
#include "KImage.h"
#include "VXF_Create3D.h"
#include "VXF_Create3DFrame.h"

struct KWorldSpaceCreate3DTraits {
  using Effect = KEffectWorldSpaceCreate3D;
  using Block = K3ObjectWorldSpaceData;
  using Generator = K3ObjectWorldSpace;
  // The position map with a use of its own.
  struct Owned {
    // Holds the use taken in Own; the block's positionMap points into it, so it has to stay alive
    // while that pointer is read.
    std::shared_ptr<KImage> map;
  };
  static constexpr bool kFillsGivenData = true;
  static constexpr bool kSizeInputs = false;

  // Leaves the block's map pointing at a wrapper held in owned, or null when the block had no
  // image.
  static void Own(Block& block, Owned& owned);
  // The unit square, out by one sample on either side; it does not follow the positions.
  static void Box(const Block& block, Dovado::AABB& box);
  // Returns false and fills why when the clamped cell counts multiply past kMaxWorldSpaceSamples.
  static bool Check(const Block& block, std::string& why);
};

class KDataWorldSpaceCreate3D : public KDataCreate3D<KWorldSpaceCreate3DTraits> {
 public:
  explicit KDataWorldSpaceCreate3D(Dovado::DovadoDoc* doc);
  KDataWorldSpaceCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  // Defaulted member-wise copy; CopyTagList builds its result through it.
  KDataWorldSpaceCreate3D(const KDataWorldSpaceCreate3D& other) = default;
  ~KDataWorldSpaceCreate3D() override;
  // Reports the size of the most-derived class, not the template base.
  uint32_t SizeOf() override { return sizeof(KDataWorldSpaceCreate3D); }

  Dovado::Data3D* CopyTagList(Dovado::TagList& tags) override;

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

class KInputsWorldSpaceCreate3D : public KInputsCreate3D<KWorldSpaceCreate3DTraits, KDataWorldSpaceCreate3D> {
 public:
  KInputsWorldSpaceCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~KInputsWorldSpaceCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KInputsWorldSpaceCreate3D); }

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

class KOperatorWorldSpaceCreate3D : public KOperatorCreate3D {
 public:
  KOperatorWorldSpaceCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                              const Dovado::TagList& tags);
  ~KOperatorWorldSpaceCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KOperatorWorldSpaceCreate3D); }

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};
