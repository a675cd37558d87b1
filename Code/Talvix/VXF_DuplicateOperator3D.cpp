#include "VXF_DuplicateOperator3D.h"

#include <Dovado/Document.h>

#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Effects3D/KEffect3D.h"
#include "KMemory.h"
#include "KWorkBound.h"

namespace {

// The nodes of the tree under top, counted up to limit + 1 at most.
int64_t NodesUpTo(Dovado::Node3D* top, int64_t limit) {
  std::vector<Dovado::Node3D*> open{top};
  int64_t count = 0;
  while (!open.empty() && count <= limit) {
    Dovado::Node3D* node = open.back();
    open.pop_back();
    ++count;
    for (int i = 0; i < node->GetNumChildren(); ++i) open.push_back(node->GetChild(i));
  }
  return count;
}

}  // namespace

VX_DuplicateOperator3D::VX_DuplicateOperator3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                               const Dovado::TagList& tags)
    : Dovado::ThreadedOperator(reg, table, tags), KTool() {}

VX_DuplicateOperator3D::~VX_DuplicateOperator3D() = default;

KEffectDuplicate3D* VX_DuplicateOperator3D::Effect() const { return dynamic_cast<KEffectDuplicate3D*>(effect); }

void VX_DuplicateOperator3D::Initialise(KEffect* e, const Dovado::Registry*, const Dovado::ScriptVal&,
                                        const Dovado::TagList&) {
  AddEffectInputs(this, e);
  sceneInput = AddInputTagList("SceneInput", "SceneInput",
                               Dovado::TagList{{Dovado::LINK_DataType, Dovado::CLSID_DataType_3D},
                                               {Dovado::LINK_DataTypeName, Dovado::ID("Data3D")},
                                               {Dovado::LINK_Main, 1}});
  sceneOutput = AddOutputTagList("3D Data", "Data3D",
                                 Dovado::TagList{{Dovado::LINK_DataType, Dovado::CLSID_DataType_3D},
                                                 {Dovado::LINK_Main, 1}});
}

void VX_DuplicateOperator3D::AddControlPageTalvix() {
  hostOperator = this;
  AddControlPageVX();
}

void VX_DuplicateOperator3D::Process(Dovado::Request* req) {
  KEffectDuplicate3D* e = Effect();
  if (e) e->failure.clear();
  ProcessDo(this, req, false);
  auto* scene = dynamic_cast<Dovado::Scene3D*>(req->GetInputData(sceneInput, 0));
  Dovado::Scene3D* out = nullptr;
  try {
    out = Make3DScene(req, 1.0, 1.0, scene);
  } catch (...) {
    ProcessCleanUp();
    throw;
  }
  // Placements the effect refused fail the step: no scene stands in for the one asked for.
  if (e && !e->failure.empty()) {
    if (out) out->Recycle();
    req->SetFailed(e->failure);
    ProcessCleanUp();
    return;
  }
  req->SetOutputData(sceneOutput, out);
  ProcessCleanUp();
}

Dovado::TimeExtent VX_DuplicateOperator3D::GetValid(Dovado::Request* req, Dovado::TagList* tags) {
  Dovado::TimeExtent extent = Dovado::Operator::GetValid(req, tags);
  KEffectDuplicate3D* e = Effect();
  if (req && !req->IsFailed() && e && !e->GetCachable())
    extent = Dovado::TimeExtent(req->GetTime(), req->GetTime(), -2e9);
  return extent;
}

void VX_DuplicateOperator3D::NotifyChanged(Dovado::Input* input, Dovado::Parameter* param, double time,
                                           Dovado::TagList* tags) {
  const Dovado::DovadoDoc* doc = GetDoc();
  Notify(input, param, doc ? float(doc->GetCurrentTime()) : 0.0f);
  Dovado::Operator::NotifyChanged(input, param, time, tags);
}

Dovado::Scene3D* VX_DuplicateOperator3D::SourceAt(Dovado::Request* req, Dovado::Scene3D* scene, float t,
                                                  float recordTime) {
  if (std::fabs(recordTime - t) <= 1e-8f) {
    if (scene) scene->Use();
    return scene;
  }
  if (!sceneInput) return nullptr;
  Dovado::TagList tags;
  // No scene at that time is a copy left out; an upstream request that ran out of memory fails
  // this one too, or the scene would pass for the result without that copy.
  const KShortfallCheck memory;
  Dovado::Parameter* value =
      sceneInput->GetSourceTagList(double(recordTime), req->GetFlags() | Dovado::REQF_OtherTime, &tags);
  if (!value) memory.Raise();
  auto* other = dynamic_cast<Dovado::Scene3D*>(value);
  if (!other && value) value->Recycle();
  return other;
}

Dovado::Scene3D* VX_DuplicateOperator3D::Make3DScene(Dovado::Request* req, double, double, Dovado::Scene3D* scene) {
  if (!req) return nullptr;
  auto* out = new Dovado::Scene3D(GetDoc(), req);
  auto* root = new Dovado::Node3D(Dovado::Node3D::NODE_Root, this, 0);
  if (!out || !root) {  // memory is short: the step fails, as no scene would pass for the result
    delete root;
    if (out) out->Recycle();
    throw std::bad_alloc();
  }
  out->SetRootNode(root);
  // The scene goes back on every path but the last, also when memory runs out on the way.
  std::unique_ptr<Dovado::Scene3D, void (*)(Dovado::Scene3D*)> made(out, [](Dovado::Scene3D* s) { s->Recycle(); });
  const float t = float(req->GetTime());
  KEffectDuplicate3D* e = Effect();
  K3ObjectTransform* records = nullptr;
  const int n = e ? e->F(&records, t) : 0;
  std::unique_ptr<K3ObjectTransform[]> owned(records);
  std::string why;
  const Dovado::Registry* reg = GetRegistry();
  const std::string tool = reg ? reg->GetName() : "Duplicate 3D";
  // The copies of the scene at the request's time, counted before any is made; copies taken at
  // other times are counted as they are made.
  Dovado::Node3D* mainRoot = scene ? scene->GetRootNode() : nullptr;
  Dovado::Node3D* mainTop = mainRoot ? mainRoot->GetRootParent() : nullptr;
  if (mainTop && records) {
    int64_t active = 0;
    for (int i = 0; i < n; ++i) active += records[i].active ? 1 : 0;
    const int64_t each = KWorkBound::Sum(NodesUpTo(mainTop, kMaxNodes), 1);
    if (!KWorkBound::Check(KWorkBound::Product(active, each), kMaxNodes, tool, e->CountInput(), "scene nodes",
                           why)) {
      req->SetFailed(why);
      return nullptr;
    }
  }
  int64_t nodes = 0;
  for (int i = 0; i < n && records; ++i) {
    const K3ObjectTransform& record = records[i];
    if (!record.active) continue;
    Dovado::Scene3D* source = SourceAt(req, scene, t, record.time);
    if (!source) continue;
    // The source's reference goes back on every path.
    std::unique_ptr<Dovado::Scene3D, void (*)(Dovado::Scene3D*)> held(source,
                                                                       [](Dovado::Scene3D* s) { s->Recycle(); });
    Dovado::Node3D* sourceRoot = source->GetRootNode();
    if (!sourceRoot) continue;
    Dovado::Node3D* top = sourceRoot->GetRootParent();
    if (!top) continue;
    // Counted before the copy is made: a data set of millions of elements stops here.
    nodes = KWorkBound::Sum(nodes, KWorkBound::Sum(NodesUpTo(top, kMaxNodes), 1));
    if (nodes > kMaxNodes) {
      req->SetFailed(KWorkBound::Message(tool, e->CountInput(), kMaxNodes, "scene nodes"));
      return nullptr;
    }
    // A copy answers null only when memory is short.
    Dovado::Node3D* copy = KNeedMemory(top->Copy());
    auto* transform = new Dovado::Node3D(Dovado::Node3D::NODE_Transform, this, i);
    if (!transform) {  // memory is short: a scene without this copy would pass for the result
      delete copy;
      throw std::bad_alloc();
    }
    Dovado::Matrix4f m;
    for (int k = 0; k < 16; ++k) m.m[k] = record.matrix.m[k];
    transform->SetTransformMatrix(m);
    try {
      transform->AddChild(copy);
    } catch (...) {
      delete copy;
      delete transform;
      throw;
    }
    try {
      root->AddChild(transform);
    } catch (...) {
      delete transform;
      throw;
    }
  }
  const char* name = GetName();
  if (name) root->SetName(name);
  return made.release();
}
