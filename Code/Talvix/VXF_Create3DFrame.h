#pragma once
// The input set and surface data of a 3-D creator whose settings come from an effect. The input
// set turns the effect's parameters into inputs (through its KTool part) and, per request, reads
// them into the effect's block and copies the block into a surface data; the surface data builds
// the mesh from its block whenever the host asks for geometry.
//
// The block a request fills may point at objects the request owns (images, shapes, data sets).
// The surface data outlives the request, so Traits::Own replaces those pointers with copies the
// data owns (Traits::Owned), and every geometry is built from a copy of the block, so that a
// generator writing into its block leaves the stored one as it was. Nothing writes into the owned
// objects, so the copies the host makes of the surface data share them (Owned holds shared
// pointers) instead of copying them again.
//
// Traits gives: Effect (with a member block, the target of its parameters), Block, Generator
// (a K3Object built from Block&), Owned (default-constructible) and
//   static void Own(Block& block, Owned& owned);  // when a request's block is taken over
//   static void Box(const Block& block, Dovado::AABB& box);
//   static constexpr bool kFillsGivenData;  // use the data the host hands over
//   static constexpr bool kSizeInputs;      // "Lock Width/Height", "Size" and "Height"
//   static bool Check(const Block& block, std::string& why);  // false fails the request
// and the effect's block member is `block`.
#include <Dovado/Operator3D.h>
#include <Dovado/Parameter.h>
#include <Dovado/Request.h>
#include <Dovado/Scene3D.h>

#include <string>

#include "Effects3D/K3ObjectGeometry.h"
#include "KMemory.h"
#include "VXF_Create3D.h"
#include "VXF_Tool.h"

template <class Traits>
class KDataCreate3D : public Dovado::SurfaceData3D {
 public:
  using Block = typename Traits::Block;

  explicit KDataCreate3D(Dovado::DovadoDoc* doc) : Dovado::SurfaceData3D(doc) {}
  KDataCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags)
      : Dovado::SurfaceData3D(reg, table, tags) {}
  // The block's pointers lead into the owned objects, which the copy shares.
  KDataCreate3D(const KDataCreate3D& other)
      : Dovado::SurfaceData3D(other), block(other.block), owned(other.owned) {}

  bool Init() {
    GeomCache = 0;
    return true;
  }
  // Takes the block over from a request: owned copies replace what it points at.
  void SetBlock(const Block& from) {
    owned = typename Traits::Owned();
    block = from;
    Traits::Own(block, owned);
  }
  void BuildBoundingBox(Dovado::AABB& box) override {
    Traits::Box(block, box);
    box.Empty = false;
  }
  using Dovado::SurfaceData3D::CreateGeometryTagList;
  Dovado::Geometry3D* CreateGeometryTagList(Dovado::TagList&) override {
    Block copy = block;
    auto* mesh = new typename Traits::Generator(copy);
    Dovado::Geometry3D* geometry = GeometryFromObject(GetDoc(), mesh, this, -1);
    delete mesh;
    return geometry;
  }

  Block block;
  typename Traits::Owned owned;
};

template <class Traits, class Data>
class KInputsCreate3D : public Dovado::SurfaceInputs3D, public KTool {
 public:
  KInputsCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags)
      : Dovado::SurfaceInputs3D(reg, table, tags), KTool() {}
  ~KInputsCreate3D() override { FreeObjectTargets(); }

  bool Init() { return true; }

  bool AddInputsTagList(const Dovado::TagList& tags) override {
    if (Traits::kSizeInputs) AddSizeInputs();
    AddEffectInputs(static_cast<Dovado::Inputs3D*>(this), &effect);
    return Dovado::SurfaceInputs3D::AddInputsTagList(tags);
  }

  bool NotifyChanged(Dovado::Input* input, Dovado::Parameter* p, double time, Dovado::TagList* tags) override {
    if (Traits::kSizeInputs) NotifySizeLock(input, p);
    KTool::effect = &effect;
    Notify(input, p, 0.0f);
    return Dovado::SurfaceInputs3D::NotifyChanged(input, p, time, tags);
  }

  void ShowInputs(bool show) override {
    KTool::ShowInputs(show);
    Dovado::SurfaceInputs3D::ShowInputs(show);
  }

  Dovado::Data3D* ProcessTagList(Dovado::Request* req, Dovado::Data3D* data, Dovado::TagList& tags) override {
    if (!Traits::kFillsGivenData || !data) {
      if (data) data->Recycle();
      data = MakeData();
    }
    auto* surface = dynamic_cast<Data*>(data);
    if (surface && req) {
      KTool::effect = &effect;
      try {
        ProcessInputs(req, true);
        std::string why;
        if (!Traits::Check(effect.block, why)) {
          req->SetFailed(why);
          FreeObjectTargets();
          data->Recycle();
          return nullptr;
        }
        surface->SetBlock(effect.block);
        if constexpr (Traits::kSizeInputs) ReadSize(req, surface->block);
      } catch (...) {
        // Memory ran out part-way: neither the data nor what the request lent the effect stays.
        FreeObjectTargets();
        data->Recycle();
        throw;
      }
      // What the request lent the effect is not kept: the data owns copies of it.
      FreeObjectTargets();
    }
    return Dovado::SurfaceInputs3D::ProcessTagList(req, data, tags);
  }

  typename Traits::Effect effect;
  Dovado::Input* lockInput = nullptr;
  Dovado::Input* widthInput = nullptr;
  Dovado::Input* heightInput = nullptr;
  // Set by nothing: leaves out the width and height inputs.
  bool noSize = false;

 private:
  // The data a set makes itself: bound to its class's entry, as if the factory had made it. The
  // host allocator answers null when memory is short, which fails the step rather than passing
  // for a request without a surface.
  Data* MakeData() { return KNeedMemory(new Data(GetDoc())); }

  void AddSizeInputs() {
    lockInput = AddInputTagList("Lock Width/Height", "SizeLock",
                                Dovado::TagList{{Dovado::LINK_DataType, Dovado::CLSID_DataType_Number},
                                                {Dovado::INP_InputControl, Dovado::CLSID_InputControl_Checkbox},
                                                {Dovado::INP_MinAllowed, 0.0},
                                                {Dovado::INP_MaxAllowed, 1.0},
                                                {Dovado::INP_Default, 1.0},
                                                {0x10030000u, 0},
                                                {Dovado::INP_DoNotifyChanged, 1}});
    if (noSize) return;
    const auto sizeTags = [](bool visible) {
      Dovado::TagList tags{{Dovado::LINK_DataType, Dovado::CLSID_DataType_Number},
                           {Dovado::INP_InputControl, Dovado::CLSID_InputControl_Slider},
                           {Dovado::INP_MinScale, 0.0},
                           {Dovado::INP_MaxScale, 10.0},
                           {Dovado::INP_Default, 1.0},
                           {Dovado::INP_DoNotifyChanged, 1}};
      if (!visible) tags.Add(Dovado::INP_Visible, 0);
      return tags;
    };
    widthInput = AddInputTagList("Size", "Width", sizeTags(true));
    heightInput = AddInputTagList("Height", "Height", sizeTags(false));
  }

  void NotifySizeLock(Dovado::Input* input, Dovado::Parameter* p) {
    if (!input || input != lockInput || !p) return;
    const auto* number = dynamic_cast<const Dovado::Number*>(p);
    if (!number) return;
    const bool locked = number->Value >= 0.5;
    if (widthInput) widthInput->SetAttrsTagList(Dovado::TagList{{Dovado::INP_Name, locked ? "Size" : "Width"}});
    if (heightInput)
      heightInput->SetAttrsTagList(
          Dovado::TagList{{Dovado::INP_Name, locked ? "" : "Height"}, {Dovado::INP_Visible, locked ? 0 : 1}});
  }

  void ReadSize(Dovado::Request* req, typename Traits::Block& block) {
    if (noSize) {
      block.width = block.height = 1.0f;
      return;
    }
    block.width = float(KCreate3DNumber(req, widthInput, 1.0));
    block.height = KCreate3DNumber(req, lockInput, 1.0) > 0.5 ? block.width
                                                              : float(KCreate3DNumber(req, heightInput, 1.0));
  }
};
