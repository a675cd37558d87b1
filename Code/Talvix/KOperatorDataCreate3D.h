/*
 * Traits bind Data Create 3D to the shared create templates. They name the effect, block and
 * generator types, how the block's data set is owned, the bounds, and the size check.
 * KDataDataCreate3D and KInputsDataCreate3D are template instances with their own class IDs and
 * registries. KOperatorDataCreate3D is the operator whose layout names that input set.
 */
#pragma once
// Data Create 3D: a point cloud from a data set, as a surface node.
#include <memory>
#include <string>

#include "Effects3D/K3ObjectData.h"
#include "Effects3D/KEffectDataCreate3D.h"
#include "KData.h"
#include "VXF_Create3D.h"
#include "VXF_Create3DFrame.h"

struct KDataCreate3DTraits {
  using Effect = KEffectDataCreate3D;
  using Block = K3ObjectDataData;
  using Generator = K3ObjectData;
  // A copy of the data set, shared by copies of the surface data (nothing writes into it).
  struct Owned {
    std::shared_ptr<const KData> data;
  };
  static constexpr bool kFillsGivenData = true;
  static constexpr bool kSizeInputs = false;

  static void Own(Block& block, Owned& owned);
  // -1 to 1 on every axis.
  static void Box(const Block& block, Dovado::AABB& box);
  // Always accepts, so a data set puts no size limit on a request, unlike the fold cell check.
  static bool Check(const Block&, std::string&) { return true; }
};

class KDataDataCreate3D : public KDataCreate3D<KDataCreate3DTraits> {
 public:
  explicit KDataDataCreate3D(Dovado::DovadoDoc* doc);
  KDataDataCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  // CopyTagList relies on this default copy.
  KDataDataCreate3D(const KDataDataCreate3D& other) = default;
  ~KDataDataCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KDataDataCreate3D); }

  Dovado::Data3D* CopyTagList(Dovado::TagList& tags) override;

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

class KInputsDataCreate3D : public KInputsCreate3D<KDataCreate3DTraits, KDataDataCreate3D> {
 public:
  KInputsDataCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~KInputsDataCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KInputsDataCreate3D); }

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

class KOperatorDataCreate3D : public KOperatorCreate3D {
 public:
  KOperatorDataCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~KOperatorDataCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KOperatorDataCreate3D); }

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};
