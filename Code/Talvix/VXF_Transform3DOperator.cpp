/*
 * Sets up the inputs of a 3-D object operator and turns each request into one surface scene node
 * that carries a material. Initialise builds the input sets in a fixed order, and OnConnect
 * switches materialFlag between the standard material inputs and a connected material graph.
 * CheckRequest asks for MaterialInput at the request's base time. CreateScene reads materialFlag
 * to pick where the material comes from, pulls surface data from the surface input set, gives the
 * material to the surface's slots and attaches the data to the node, pairing each Use with a
 * Recycle.
 */
#include "VXF_Transform3DOperator.h"

#include <Dovado/Document.h>
#include <Dovado/Request.h>
#include <Dovado/Scene3D.h>

#include <memory>

#include "KEffect.h"
#include "KMemory.h"
#include "VXF_Surface3D.h"

namespace {

// Extra tag, given with value 1 and only in MaterialInput's tag list in Initialise.
constexpr uint32_t kInpMaterialFlag = 0x10030015;

}  // namespace

// Keeps pointers to the table and tags, not copies; Initialise reads them later for the surface
// input set, so both must still be alive then.
VX_Transform3DOperator::VX_Transform3DOperator(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                               const Dovado::TagList& tags)
    : Dovado::Transform3DOperator(reg, table, tags), KTool(), scriptValue(&table), tagList(&tags) {}

VX_Transform3DOperator::~VX_Transform3DOperator() = default;

void VX_Transform3DOperator::Initialise(KEffect*, const Dovado::Registry*, const Dovado::ScriptVal& table,
                                        const Dovado::TagList& tags) {
  AddControlPageTagList("Controls", Dovado::TagList{{Dovado::PAGE_ChapterID, "Controls"}});

  // Built from the constructor's stored table and tags, while the standard material inputs below
  // use Initialise's own arguments. If the cast yields null, the set is left out and so is its
  // group.
  surfaceInputs = dynamic_cast<VX_SurfaceInputs3D*>(
      AddSubInputsTagList(VX_SurfaceInputs3D::ClassID, 0x311C00, *scriptValue, *tagList));
  if (surfaceInputs) {
    surfaceInputs->operatorFlag = true;
    // The tool part's effect, when the derived tool set one, makes the mesh.
    surfaceInputs->meshSource = dynamic_cast<K3MeshSource*>(effect);
    BeginGroup(VX_SurfaceInputs3D::ClassID.Text(), VX_SurfaceInputs3D::ClassID, true, false);
    surfaceInputs->AddInputsTagList(
        Dovado::TagList{{Dovado::LINK_DataTypeName, "ObjectID"}, {Dovado::LINK_ObjectID, "ObjectID"}});
    EndGroupTagList();
  }

  // MaterialInput accepts a material graph, an image or a mask and is not required, so CreateScene
  // must also work with it unconnected.
  const Dovado::TagList materialTags{{Dovado::LINK_DataType, Dovado::CLSID_DataType_MtlGraph3D},
                                     {Dovado::LINK_DataType, Dovado::CLSID_DataType_Image},
                                     {Dovado::LINK_DataType, Dovado::CLSID_DataType_Mask},
                                     {Dovado::LINK_Main, GetNextMainValue(true, nullptr)},
                                     {Dovado::INP_Required, 0},
                                     {kInpMaterialFlag, 1}};
  materialInput = AddInputTagList("MaterialInput", "MaterialInput", materialTags);

  AddControlPageTagList("Material", Dovado::TagList{{Dovado::PAGE_ChapterID, "Material"}});
  standardMaterialInputs = dynamic_cast<Dovado::MtlStdInputs*>(
      AddSubInputsTagList(Dovado::CLSID_MtlStdInputs, Dovado::CK_MtlInputs, table, tags));
  if (standardMaterialInputs) {
    BeginGroup(Dovado::CLSID_MtlStdInputs.Text(), Dovado::CLSID_MtlStdInputs, true, false);
    standardMaterialInputs->AddInputsTagList(
        Dovado::TagList{{Dovado::INP_SubInputs, static_cast<const void*>(materialInput)}});
    EndGroupTagList();
  }
  // Starts true: with nothing connected, the standard material inputs make the material.
  materialFlag = true;
}

bool VX_Transform3DOperator::CheckRequest(Dovado::Request* request) {
  const bool ok = Dovado::Operator3D::CheckRequest(request);
  // MaterialInput is asked for at the base time only for priority-0 requests with a defined base
  // time; the base check's result is returned unchanged.
  if (request && request->GetPri() == 0 && request->GetBaseTime() != Dovado::TIME_UNDEFINED && materialInput)
    request->SetInputTime(materialInput, request->GetBaseTime(), 0);
  return ok;
}

// A material graph on "MaterialInput" takes over from the standard material inputs; an image, a
// mask or no connection gives the material back to them. The host is told only of a change.
bool VX_Transform3DOperator::OnConnect(Dovado::Link* link, Dovado::Link* other, Dovado::TagList* tags) {
  const bool result = Dovado::Transform3DOperator::OnConnect(link, other, tags);
  if (!materialInput || link != materialInput) return result;
  // A disconnect leaves other null and counts as no graph; any connected type other than an image
  // or a mask counts as a graph.
  const bool graph = other && other->GetDataType() != Dovado::CLSID_DataType_Image &&
                     other->GetDataType() != Dovado::CLSID_DataType_Mask;
  if (graph && materialFlag) {
    materialFlag = false;
    if (standardMaterialInputs) standardMaterialInputs->StepBack(true);
  } else if (!graph && !materialFlag) {
    materialFlag = true;
    if (standardMaterialInputs) standardMaterialInputs->StepBack(false);
  }
  return result;
}

void VX_Transform3DOperator::NotifyChanged(Dovado::Input* input, Dovado::Parameter* parameter, double time,
                                           Dovado::TagList* tags) {
  const Dovado::DovadoDoc* doc = GetDoc();
  // The tool part hears of the change first, with the document's current time as a float, or 0
  // when there is no document.
  Notify(input, parameter, doc ? float(doc->GetCurrentTime()) : 0.0f);
  Dovado::Operator3D::NotifyChanged(input, parameter, time, tags);
}

Dovado::Node3D* VX_Transform3DOperator::CreateScene(Dovado::Request* request, Dovado::TagList*) {
  ProcessDo(this, request, false);
  // The host allocator answers null when memory is short: the step fails then, as a request
  // without a scene would pass for the result.
  std::unique_ptr<Dovado::Node3D> node(KNeedMemory(new Dovado::Node3D(Dovado::Node3D::NODE_Surface, this, 0)));
  node->SetID(this);
  node->SetSubID(0);
  node->SetName(GetName());
  node->SetTransformMatrix(Dovado::Matrix4f());

  // The material as well: a node without it would pass for the result. A set that stepped back
  // makes none.
  const KShortfallCheck memory;
  Dovado::MtlData* material = nullptr;
  if (materialFlag && standardMaterialInputs) {
    Dovado::TagList empty;
    // If ProcessTagList throws, the data made here is recycled before the exception goes on; data
    // that is not MtlData is recycled too.
    Dovado::Data3D* made = standardMaterialInputs->CreateData(request);
    try {
      made = standardMaterialInputs->ProcessTagList(request, made, empty);
    } catch (...) {
      if (made) made->Recycle();
      throw;
    }
    material = dynamic_cast<Dovado::MtlData*>(made);
    if (!material && made) made->Recycle();
    if (!material) memory.Raise();
  } else if (materialInput) {
    // With a graph connected, the input's data is converted to material, and KNeedMemory treats a
    // null conversion as a shortfall.
    material = KNeedMemory(Dovado::Operator3D::ConvertToMtlData(request->GetInputData(materialInput)));
  }

  Dovado::TagList empty;
  Dovado::Data3D* data = nullptr;
  try {
    data = surfaceInputs ? surfaceInputs->ProcessTagList(request, nullptr, empty) : nullptr;
  } catch (...) {
    if (material) material->Recycle();
    throw;
  }
  auto* surface = dynamic_cast<Dovado::SurfaceData3D*>(data);
  // Without surface data, the material and any other data are recycled and nullptr is returned;
  // the unique_ptr deletes the node.
  if (!surface) {
    if (data) data->Recycle();
    if (material) material->Recycle();
    return nullptr;
  }
  const int slots = surface->GetNumMtlSlots();
  // One material serves every slot: the first slot takes the reference already held and each later
  // slot one more from Use. With 3 slots, 2 Use calls give 3 references.
  for (int i = 0; i < slots; ++i) {
    if (!material) break;
    if (i > 0) material->Use();
    node->AddMtl(material, surface->GetMtlSlotName(i), false);
  }
  // With no slots nothing takes the material, so its reference is released here.
  if (slots < 1 && material) material->Recycle();
  // The node takes a reference of its own; the operator's goes.
  if (node->GetData() == data) {
    data->Recycle();
  } else {
    // Any data the node held is released; Use gives the node its own reference before SetData, and
    // the Recycle after drops the one ProcessTagList returned.
    if (node->GetData()) node->GetData()->Recycle();
    data->Use();
    node->SetData(data);
    data->Recycle();
  }
  return node.release();
}
