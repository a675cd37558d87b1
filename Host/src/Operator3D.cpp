// 3-D operators and input sets.
#include "Dovado/Operator3D.h"

#include <algorithm>

#include "HostEntry.h"

namespace Dovado {

// Constant-initialised: plug-in entries point at them from their own static initialisers.
ID Operator3D::ClassID{"Operator3D"};
ID Transform3DOperator::ClassID{"Transform3DOperator"};
ID SceneOperator3D::ClassID{"SceneOperator3D"};
ID SceneGeometryOperator3D::ClassID{"SceneGeometryOperator3D"};
ID SurfaceInputs3D::ClassID{"SurfaceInputs3D"};
ID MtlStdInputs::ClassID{CLSID_MtlStdInputs};

namespace {

Object* NewMtlStdInputs(const Registry* reg, const ScriptVal& table, const TagList& tags) {
  void* memory = Reuser::operator new(sizeof(MtlStdInputs));
  if (!memory) return nullptr;
  try {
    return new (memory) MtlStdInputs(reg, table, tags);
  } catch (...) {
    Reuser::operator delete(memory);
    throw;
  }
}

const bool s_Entered = [] {
  static Registry operator3D, transform, scene, sceneGeometry, surfaceInputs, mtlStdInputs;
  EnterHostClass(operator3D, {&Operator3D::ClassID, &ThreadedOperator::ClassID, CK_OperatorBase, "Operator3D",
                              nullptr, nullptr, nullptr, nullptr});
  EnterHostClass(transform, {&Transform3DOperator::ClassID, &Operator3D::ClassID, CK_OperatorBase,
                             "Transform3DOperator", nullptr, nullptr, nullptr, nullptr});
  EnterHostClass(scene, {&SceneOperator3D::ClassID, &Operator3D::ClassID, CK_OperatorBase, "SceneOperator3D",
                         nullptr, nullptr, nullptr, nullptr});
  EnterHostClass(sceneGeometry, {&SceneGeometryOperator3D::ClassID, &SceneOperator3D::ClassID, CK_OperatorBase,
                                 "SceneGeometryOperator3D", nullptr, nullptr, nullptr, nullptr});
  EnterHostClass(surfaceInputs, {&SurfaceInputs3D::ClassID, nullptr, CK_InputSet3D, "SurfaceInputs3D", nullptr,
                                 nullptr, nullptr, nullptr});
  EnterHostClass(mtlStdInputs, {&MtlStdInputs::ClassID, nullptr, CK_MtlInputs, "MtlStdInputs", &NewMtlStdInputs,
                                nullptr, nullptr, nullptr});
  return true;
}();

}  // namespace

// ---- SubInputs ----

SubInputs::SubInputs(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : Object(reg, table, tags), m_Doc(static_cast<DovadoDoc*>(tags.GetPtr(OBJ_Document))) {
  (void)s_Entered;
}

SubInputs::~SubInputs() {
  if (m_Operator) m_Operator->ForgetSubInputs(this);
}

Input* SubInputs::BeginControlNest(const ID& name, const ID& id, bool expanded) {
  return m_Operator ? m_Operator->BeginControlNest(name, id, expanded) : nullptr;
}

void SubInputs::EndControlNest() {
  if (m_Operator) m_Operator->EndControlNest();
}

DovadoDoc* SubInputs::GetDoc() const {
  DovadoDoc* doc = m_Operator ? m_Operator->GetDoc() : nullptr;
  return doc ? doc : m_Doc;
}

// ---- Inputs3D ----

Inputs3D::Inputs3D(const Registry* reg, const ScriptVal& table, const TagList& tags) : SubInputs(reg, table, tags) {}

Inputs3D::~Inputs3D() = default;

bool Inputs3D::NotifyChanged(Input*, Parameter*, double, TagList*) { return true; }

// The base set has no inputs of its own.
bool Inputs3D::AddInputsTagList(const TagList&) { return true; }

void Inputs3D::ShowInputs(bool show) {
  for (Input* input : m_Inputs) {
    if (show)
      input->Show(1);
    else
      input->Hide(1);
  }
}

// The base set has no inputs to fill data from.
Data3D* Inputs3D::ProcessTagList(Request*, Data3D* data, TagList&) { return data; }

Data3D* Inputs3D::CreateData(Request*) { return nullptr; }

Input* Inputs3D::AddInputTagList(const char* name, const ID& id, const TagList& tags) {
  Operator3D* op = GetOperator();
  Input* input = op ? op->AddInputTagList(name, id, tags) : nullptr;
  if (input) m_Inputs.push_back(input);
  return input;
}

bool Inputs3D::AddControlPageTagList(const char* name, const TagList& tags) {
  Operator3D* op = GetOperator();
  return op && op->AddControlPageTagList(name, tags);
}

// ---- SurfaceInputs3D ----

SurfaceInputs3D::SurfaceInputs3D(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : Inputs3D(reg, table, tags) {}

SurfaceInputs3D::~SurfaceInputs3D() = default;

bool SurfaceInputs3D::NotifyChanged(Input* input, Parameter* p, double time, TagList* tags) {
  return Inputs3D::NotifyChanged(input, p, time, tags);
}

// Not built yet: the common surface inputs. None are added.
bool SurfaceInputs3D::AddInputsTagList(const TagList& tags) { return Inputs3D::AddInputsTagList(tags); }

void SurfaceInputs3D::ShowInputs(bool show) { Inputs3D::ShowInputs(show); }

Data3D* SurfaceInputs3D::ProcessTagList(Request* req, Data3D* data, TagList& tags) {
  return Inputs3D::ProcessTagList(req, data, tags);
}

bool SurfaceInputs3D::RegInit(Registry* reg) { return reg != nullptr; }

void SurfaceInputs3D::RegCleanup(Registry*) {}

// ---- MtlStdInputs ----

MtlStdInputs::MtlStdInputs(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : Inputs3D(reg, table, tags) {}

MtlStdInputs::~MtlStdInputs() = default;

// Not built yet: the colour inputs. Only the binding is kept.
bool MtlStdInputs::AddInputsTagList(const TagList& tags) {
  m_Bound = static_cast<Input*>(tags.GetPtr(INP_SubInputs));
  return Inputs3D::AddInputsTagList(tags);
}

Data3D* MtlStdInputs::ProcessTagList(Request* req, Data3D* data, TagList& tags) {
  return Inputs3D::ProcessTagList(req, data, tags);
}

// Not built yet: materials from the set's inputs. None is made.
Data3D* MtlStdInputs::CreateData(Request* req) { return Inputs3D::CreateData(req); }

void MtlStdInputs::SetColor(float r, float g, float b, float a) {
  m_Color[0] = r;
  m_Color[1] = g;
  m_Color[2] = b;
  m_Color[3] = a;
}

void MtlStdInputs::StepBack(bool back) { m_SteppedBack = back; }

// ---- Operator3D ----

Operator3D::Operator3D(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : ThreadedOperator(reg, table, tags) {
  (void)s_Entered;
}

Operator3D::~Operator3D() {
  std::vector<SubInputs*> sets;
  sets.swap(m_SubInputs);
  for (SubInputs* set : sets) {
    set->SetOperator(nullptr);
    delete set;
  }
}

bool Operator3D::CheckRequest(Request* req) { return ThreadedOperator::CheckRequest(req); }

bool Operator3D::OnConnect(Link* link, Link* other, TagList* tags) { return ThreadedOperator::OnConnect(link, other, tags); }

bool Operator3D::OnStartRender(RenderMessage* msg, TagList* tags) { return ThreadedOperator::OnStartRender(msg, tags); }

bool Operator3D::HandleEvent(const ID& event, void* data, TagList& tags) {
  return ThreadedOperator::HandleEvent(event, data, tags);
}

// Not built yet: making sets through the registry. No set is made.
SubInputs* Operator3D::AddSubInputsTagList(const ID&, uint32_t, const ScriptVal&, const TagList&) { return nullptr; }

void Operator3D::ForgetSubInputs(SubInputs* set) {
  m_SubInputs.erase(std::remove(m_SubInputs.begin(), m_SubInputs.end(), set), m_SubInputs.end());
}

// ---- Transform3DOperator ----

Transform3DOperator::Transform3DOperator(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : Operator3D(reg, table, tags) {
  SceneOutput = AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_3D}, {LINK_Main, 1}});
}

Transform3DOperator::~Transform3DOperator() = default;

bool Transform3DOperator::OnConnect(Link* link, Link* other, TagList* tags) {
  return Operator3D::OnConnect(link, other, tags);
}

// Not built yet: placing CreateScene's node with the transform inputs. No scene is handed on.
void Transform3DOperator::Process(Request*) {}

Node3D* Transform3DOperator::CreateScene(Request*, TagList*) { return nullptr; }

int Transform3DOperator::GetNextMainValue(bool input, TagList*) const {
  int highest = 0;
  if (input) {
    for (const Input* in : GetInputs()) highest = std::max(highest, in->GetMainNumber());
  } else {
    for (const Output* out : GetOutputs()) highest = std::max(highest, out->GetMainNumber());
  }
  return highest + 1;
}

bool Transform3DOperator::RegInit(Registry* reg) { return reg != nullptr; }

void Transform3DOperator::RegCleanup(Registry*) {}

// ---- SceneOperator3D ----

SceneOperator3D::SceneOperator3D(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : Operator3D(reg, table, tags) {
  SceneInput = AddInputTagList("SceneInput", "SceneInput", TagList{{LINK_DataType, CLSID_DataType_3D}, {LINK_Main, 1}});
  SceneOutput = AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_3D}, {LINK_Main, 1}});
}

SceneOperator3D::~SceneOperator3D() = default;

// Not built yet: the scene walk. No scene is handed on.
void SceneOperator3D::Process(Request*) {}

void SceneOperator3D::NotifyChanged(Input* input, Parameter* p, double time, TagList* tags) {
  Operator3D::NotifyChanged(input, p, time, tags);
}

// Geometry is asked for request by request.
bool SceneOperator3D::PrepareProcess(Request* req) {
  m_WantGeometry = false;
  return PreProcessScene(req);
}

bool SceneOperator3D::PreProcessScene(Request*) { return true; }

bool SceneOperator3D::ProcessNode(Node3D*, Node3D*) { return true; }

Geometry3D* SceneOperator3D::ProcessGeometry(Geometry3D* geometry) {
  if (geometry) geometry->Use();
  return geometry;
}

// ---- SceneGeometryOperator3D ----

SceneGeometryOperator3D::SceneGeometryOperator3D(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : SceneOperator3D(reg, table, tags) {}

SceneGeometryOperator3D::~SceneGeometryOperator3D() = default;

void SceneGeometryOperator3D::NotifyChanged(Input* input, Parameter* p, double time, TagList* tags) {
  SceneOperator3D::NotifyChanged(input, p, time, tags);
}

bool SceneGeometryOperator3D::PreProcessScene(Request* req) {
  m_WantGeometry = true;
  return SceneOperator3D::PreProcessScene(req);
}

bool SceneGeometryOperator3D::ProcessNode(Node3D* node, Node3D* parent) {
  return SceneOperator3D::ProcessNode(node, parent);
}

Geometry3D* SceneGeometryOperator3D::ProcessGeometry(Geometry3D* geometry) {
  return SceneOperator3D::ProcessGeometry(geometry);
}

}  // namespace Dovado
