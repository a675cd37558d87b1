/*
 * Builds a 3-D operator whose scene is one surface node. A sub-input set produces the surface
 * data, and its material comes either from a standard material set or from whatever is connected
 * to the material input. OnConnect switches useStandardMaterial as the connected data type
 * changes. CreateScene calls MakeMaterial before processing the surface, then attaches the
 * material to every slot of the surface. Two free helpers read a number input and derive a size
 * from a material.
 */
#include "VXF_Create3D.h"

#include <Dovado/Parameter.h>
#include <Dovado/Request.h>

#include <memory>

#include "KMemory.h"

namespace {

// Host input tags without names of their own.
constexpr uint32_t kInpMaterialFlag = 0x10030015;

}  // namespace

// Returns the fallback when the request or input is null, or when the input's data is not a
// Dovado::Number.
double KCreate3DNumber(Dovado::Request* req, Dovado::Input* input, double fallback) {
  if (!req || !input) return fallback;
  const auto* number = dynamic_cast<const Dovado::Number*>(req->GetInputData(input, 0));
  return number ? number->Value : fallback;
}

// Width is the third size entry, and height is the second scaled by the fourth over the first. For
// example, size {2, 4, 3, 1} gives width 3 and height 4 * 1 / 2 = 2. On false, width and height
// are left untouched.
bool KCreate3DMaterialSize(Dovado::MtlData* material, float& width, float& height) {
  if (!material) return false;
  float size[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  material->GetMtlSize(size);
  // The negated test also rejects zero, negatives and NaN, so the division below never divides by
  // zero.
  if (!(size[0] > 0.0f)) return false;
  width = size[2];
  height = size[1] * size[3] / size[0];
  return true;
}

// The order of pages and inputs depends on tubeOrder. When false, the order is Controls page,
// surface set, material input, Material page. When true, it is surface set, Material page,
// material input. The standard set comes last either way, because it takes materialInput as its
// sub-input. The flag starts true, the state OnConnect keeps while no graph is connected.
KOperatorCreate3D::KOperatorCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                     const Dovado::TagList& tags, const KCreate3DLayout& layout)
    : Dovado::Transform3DOperator(reg, table, tags) {
  if (!layout.tubeOrder) AddControlPageTagList("Controls", Dovado::TagList{});
  AddSurfaceInputs(layout, table, tags);
  if (layout.tubeOrder) AddControlPageTagList("Material", Dovado::TagList{});
  AddMaterialInput(layout);
  if (!layout.tubeOrder) AddControlPageTagList("Material", Dovado::TagList{});
  AddStandardMaterial(table, tags);
  useStandardMaterial = true;
}

// The sets are owned by the host base, which deletes them.
KOperatorCreate3D::~KOperatorCreate3D() = default;

void KOperatorCreate3D::AddSurfaceInputs(const KCreate3DLayout& layout, const Dovado::ScriptVal& table,
                                         const Dovado::TagList& tags) {
  const Dovado::ID id(layout.inputsID, true);
  surfaceInputs = dynamic_cast<Dovado::Inputs3D*>(AddSubInputsTagList(id, Dovado::CK_InputSet3D, table, tags));
  // A failed cast leaves surfaceInputs null, which skips the group here and makes CreateScene
  // return null.
  if (!surfaceInputs) return;
  BeginGroup(layout.inputsID, id, true, false);
  surfaceInputs->AddInputsTagList(
      Dovado::TagList{{Dovado::LINK_DataTypeName, "ObjectID"}, {Dovado::LINK_ObjectID, "ObjectID"}});
  EndGroupTagList();
}

void KOperatorCreate3D::AddMaterialInput(const KCreate3DLayout& layout) {
  Dovado::TagList inputTags{{Dovado::LINK_DataType, Dovado::CLSID_DataType_MtlGraph3D},
                            {Dovado::LINK_DataType, Dovado::CLSID_DataType_Image},
                            {Dovado::LINK_DataType, Dovado::CLSID_DataType_Mask},
                            {Dovado::LINK_Main, GetNextMainValue(true, nullptr)},
                            {Dovado::INP_Required, 0},
                            {kInpMaterialFlag, 1}};
  if (layout.namedMaterialInput) inputTags.Add(Dovado::LINK_DataTypeName, "Input");
  materialInput = AddInputTagList("MaterialInput", "MaterialInput", inputTags);
}

void KOperatorCreate3D::AddStandardMaterial(const Dovado::ScriptVal& table, const Dovado::TagList& tags) {
  standardMaterial = dynamic_cast<Dovado::MtlStdInputs*>(
      AddSubInputsTagList(Dovado::CLSID_MtlStdInputs, Dovado::CK_MtlInputs, table, tags));
  if (!standardMaterial) return;
  BeginGroup(Dovado::CLSID_MtlStdInputs.Text(), Dovado::CLSID_MtlStdInputs, true, false);
  standardMaterial->AddInputsTagList(
      Dovado::TagList{{Dovado::INP_SubInputs, static_cast<const void*>(materialInput)}});
  EndGroupTagList();
}

bool KOperatorCreate3D::CheckRequest(Dovado::Request* req) {
  const bool ok = Dovado::Operator3D::CheckRequest(req);
  // Only for a priority-0 request whose base time is not -2e9 is the material input requested at
  // that same base time. The base check's result is returned unchanged either way.
  if (req && materialInput && req->GetPri() == 0 && req->GetBaseTime() != -2e9)
    req->SetInputTime(materialInput, req->GetBaseTime(), 0);
  return ok;
}

bool KOperatorCreate3D::OnConnect(Dovado::Link* link, Dovado::Link* other, Dovado::TagList* tags) {
  const bool result = Dovado::Transform3DOperator::OnConnect(link, other, tags);
  if (!link || link != materialInput) return result;
  // Links other than the material input keep the base result untouched. A link with no other side,
  // or one typed image or mask, counts as no graph, so disconnecting brings the standard set back.
  // The flag changes only on a transition, so a second graph connection does not step the set back
  // again.
  const bool graph = other && other->GetDataType() != Dovado::CLSID_DataType_Image &&
                     other->GetDataType() != Dovado::CLSID_DataType_Mask;
  if (graph && useStandardMaterial) {
    useStandardMaterial = false;
    if (standardMaterial) {
      standardMaterial->StepBack(true);
      standardMaterial->ShowInputs(false);
    }
  } else if (!graph && !useStandardMaterial) {
    useStandardMaterial = true;
    if (standardMaterial) {
      standardMaterial->StepBack(false);
      standardMaterial->ShowInputs(true);
    }
  }
  return result;
}

// Does nothing here. CreateScene calls it once the material has been added to the node's slots.
void KOperatorCreate3D::SizeFromMaterial(Dovado::SurfaceData3D*, Dovado::MtlData*) {}

Dovado::MtlData* KOperatorCreate3D::MakeMaterial(Dovado::Request* req) {
  // The host answers null when memory is short, which fails the step: a node without its
  // material would pass for the result. A set that stepped back makes no material.
  const KShortfallCheck memory;
  // When there is no standard set, the connected input is converted instead, even while the flag
  // is set.
  if (useStandardMaterial && standardMaterial) {
    Dovado::TagList empty;
    Dovado::Data3D* data = standardMaterial->CreateData(req);
    // If ProcessTagList throws, data still holds what CreateData made, so the catch recycles that
    // object.
    try {
      data = standardMaterial->ProcessTagList(req, data, empty);
    } catch (...) {
      if (data) data->Recycle();
      throw;
    }
    auto* material = dynamic_cast<Dovado::MtlData*>(data);
    if (!material && data) data->Recycle();
    if (!material) memory.Raise();
    return material;
  }
  return KNeedMemory(Dovado::Operator3D::ConvertToMtlData(req->GetInputData(materialInput, 0)));
}

Dovado::Node3D* KOperatorCreate3D::CreateScene(Dovado::Request* req, Dovado::TagList*) {
  if (!req || !surfaceInputs) return nullptr;
  // The host allocator answers null when memory is short: the step fails then, as a request
  // without a scene would pass for the result.
  std::unique_ptr<Dovado::Node3D> node(KNeedMemory(new Dovado::Node3D(Dovado::Node3D::NODE_Surface, this, 0)));
  node->SetID(this);
  node->SetSubID(0);
  node->SetName(GetName());
  node->SetTransformMatrix(Dovado::Matrix4f());
  Dovado::MtlData* material = nullptr;
  Dovado::Data3D* made = nullptr;
  try {
    material = MakeMaterial(req);
    Dovado::TagList empty;
    made = surfaceInputs->ProcessTagList(req, nullptr, empty);
  } catch (...) {
    if (material) material->Recycle();
    throw;
  }
  auto* surface = dynamic_cast<Dovado::SurfaceData3D*>(made);
  // A result that is not surface data is recycled along with the material, and null is returned.
  if (!surface) {
    if (made) made->Recycle();
    if (material) material->Recycle();
    return nullptr;
  }
  const int slots = surface->GetNumMtlSlots();
  // The node takes one reference a slot; none left over when there are no slots.
  if (material) {
    for (int i = 0; i < slots; ++i) {
      // The reference from MakeMaterial covers the first slot, and each further slot takes one
      // more. Three slots mean two Use calls and three references held by the node.
      if (i > 0) material->Use();
      node->AddMtl(material, surface->GetMtlSlotName(i), false);
    }
    SizeFromMaterial(surface, material);
    if (slots < 1) material->Recycle();
  }
  // Use and Recycle cancel out in count, keeping the surface referenced while SetData runs.
  surface->Use();
  node->SetData(surface);
  surface->Recycle();
  // Ownership passes to the caller only after every step has succeeded.
  return node.release();
}
