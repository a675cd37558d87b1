/*
 * Gives a 3-D operator one material input for each material the effect names, up to kMaxMaterials.
 * It adds a combo that picks whose standard material inputs are shown, and one standard material
 * input set per material. OnConnect switches each material between its standard set and a linked
 * material. CheckRequest and Process then build a material set per request into materialSet. Add
 * must run before the others, since count stays at its earlier value until then and bounds every
 * loop.
 */
#include "VXF_MaterialInputs.h"

#include <Dovado/Parameter.h>
#include <Dovado/Request.h>

#include <string>

#include "Effects3D/KEffect3D.h"
#include "KMemory.h"

namespace {

// Host input tags without names of their own.
constexpr uint32_t kInpMaterialFlag = 0x10030015;
constexpr uint32_t kInpComboFlag0 = 0x10030000;
constexpr uint32_t kInpComboFlag10 = 0x10030010;

}  // namespace

KMaterialInputs::~KMaterialInputs() {
  for (Dovado::MtlStdInputs*& set : standardInputs) {
    delete set;  // takes itself off its operator's list
    set = nullptr;
  }
}

void KMaterialInputs::Add(Dovado::Operator3D* op, KEffect3D* effect, const Dovado::Registry*,
                          const Dovado::ScriptVal& settings, const Dovado::TagList& tags) {
  if (!op || !effect) return;
  // The clamp keeps every index below the arrays' size; an effect that reports a negative count
  // leaves count at 0 and adds nothing.
  count = std::min(effect->GetMaterialCount(), kMaxMaterials);
  if (count < 1) {
    count = 0;
    return;
  }
  for (int i = 0; i < count; ++i) {
    const char* name = effect->GetMaterialName(i);
    // The input takes material graphs and images. Its main number is i + 2, so the first material
    // is main 2 and the second is main 3.
    Dovado::TagList inputTags{{Dovado::LINK_DataType, Dovado::CLSID_DataType_MtlGraph3D},
                              {Dovado::LINK_DataType, Dovado::CLSID_DataType_Image},
                              {Dovado::LINK_Main, i + 2},
                              {Dovado::INP_Required, 0},
                              {kInpMaterialFlag, 1},
                              {Dovado::INP_DoNotifyChanged, 1}};
    materialInputs[i] = op->AddInputTagList(name, Dovado::ID(name) + "MaterialInput", inputTags);
  }
  op->AddControlPageTagList("Material", tags);
  Dovado::TagList selectTags{{Dovado::LINK_DataType, Dovado::CLSID_DataType_Number},
                             {Dovado::INP_InputControl, Dovado::CLSID_InputControl_Combo},
                             {Dovado::INP_Default, 0.0},
                             {Dovado::INP_DoNotifyChanged, 1},
                             {kInpComboFlag0, 0},
                             {kInpComboFlag10, 1}};
  // Items are added in material order, so combo value i picks material i.
  for (int i = 0; i < count; ++i) selectTags.Add(Dovado::INP_ItemName, effect->GetMaterialName(i));
  materialSelect = op->AddInputTagList("Material Select", "MaterialSelect", selectTags);
  op->AddControlPageTagList("Material", tags);
  for (int i = 0; i < count; ++i) {
    const char* name = effect->GetMaterialName(i);
    op->BeginGroup(name, Dovado::ID(name, true), true, false);
    auto* set = dynamic_cast<Dovado::MtlStdInputs*>(
        op->AddSubInputsTagList(Dovado::CLSID_MtlStdInputs, Dovado::CK_MtlInputs, settings, tags));
    standardInputs[i] = set;
    if (set) {
      op->BeginControlNest(Dovado::CLSID_MtlStdInputs, Dovado::CLSID_MtlStdInputs, true);
      set->AddInputsTagList(Dovado::TagList{{Dovado::INP_SubInputs, static_cast<const void*>(materialInputs[i])}});
      op->EndControlNest();
      // A new tool (no saved settings) starts white.
      if (settings.IsNil()) set->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
      // Only the selected material's standard inputs show; the others stay hidden until
      // NotifyChanged selects them.
      if (i != selected) set->ShowInputs(false);
    }
    // Each material starts on its standard inputs, whether or not the set was made.
    standardInUse[i] = true;
    op->EndGroupTagList();
  }
}

bool KMaterialInputs::OnConnect(Dovado::Link* input, Dovado::Link* output, Dovado::TagList*) {
  for (int i = 0; i < count; ++i) {
    if (input != materialInputs[i]) continue;
    // Only a non-image link counts as a material. Linking an image, or unlinking (null output),
    // returns to the standard inputs; each switch happens once, when the state changes.
    const bool material = output && output->GetDataType() != Dovado::CLSID_DataType_Image;
    if (material && standardInUse[i]) {
      standardInUse[i] = false;
      if (standardInputs[i]) standardInputs[i]->StepBack(true);
    } else if (!material && !standardInUse[i]) {
      standardInUse[i] = true;
      if (standardInputs[i]) standardInputs[i]->StepBack(false);
    }
  }
  return true;
}

void KMaterialInputs::CheckRequest(Dovado::Request* req) {
  // Only priority-0 requests with a defined time ask each material input for data at that same
  // time.
  if (!req || req->GetPri() != 0 || req->GetTime() == Dovado::TIME_UNDEFINED) return;
  for (int i = 0; i < count; ++i)
    if (materialInputs[i]) req->SetInputTime(materialInputs[i], req->GetTime(), 0);
}

void KMaterialInputs::NotifyChanged(Dovado::Input* in, Dovado::Parameter* value, double) {
  if (!in || in != materialSelect || !value) return;
  const auto* number = dynamic_cast<const Dovado::Number*>(value);
  // The range check comes before rounding, so the int conversion cannot overflow. For example, 1.6
  // gives index 2, and -0.9 gives int(-0.4) = 0.
  if (!number || !(number->Value > -1.0 && number->Value < double(kMaxMaterials))) return;
  const int index = int(number->Value + 0.5);
  if (index < 0 || index >= count || index == selected) return;
  if (standardInputs[selected]) standardInputs[selected]->ShowInputs(false);
  if (standardInputs[index]) standardInputs[index]->ShowInputs(true);
  selected = index;
}

void KMaterialInputs::Process(Dovado::Request* req) {
  // Cleared first, so a request with no materials or no request leaves null rather than the
  // previous set.
  materialSet = nullptr;
  if (count < 1 || !req) return;
  // The host answers null when memory is short: that fails the step rather than passing for a
  // scene without its materials. Each material goes into the set as it is made, so that a
  // shortage part-way frees what was made.
  Dovado::MtlSet3D* set = KNeedMemory(new Dovado::MtlSet3D());
  try {
    for (int i = 0; i < count; ++i) {
      materials[i] = MakeMaterial(req, i);
      set->Add(materials[i], Dovado::NOID, 0);
    }
  } catch (...) {
    set->Recycle();
    throw;
  }
  materialSet = set;
}

Dovado::MtlData* KMaterialInputs::MakeMaterial(Dovado::Request* req, int i) {
  const KShortfallCheck memory;
  Dovado::MtlData* made = nullptr;
  // The standard set makes data and processes it, which may hand back other data; a result that is
  // not MtlData is recycled.
  if (standardInUse[i] && standardInputs[i]) {
    Dovado::TagList empty;
    Dovado::Data3D* data = standardInputs[i]->CreateData(req);
    try {
      data = standardInputs[i]->ProcessTagList(req, data, empty);
    } catch (...) {
      if (data) data->Recycle();
      throw;
    }
    made = dynamic_cast<Dovado::MtlData*>(data);
    if (!made && data) data->Recycle();
  } else {
    // Otherwise the linked input's data is converted, whether it is a material or an image.
    made = Dovado::ConvertToMtlData(req->GetInputData(materialInputs[i]));
  }
  // A material that could not be made for want of memory fails the step; one that could not be
  // made otherwise is the plain one no data gives.
  if (!made) memory.Raise();
  return made ? made : KNeedMemory(Dovado::ConvertToMtlData(nullptr));
}
