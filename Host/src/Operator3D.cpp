// 3-D operators and input sets.
#include "Dovado/Operator3D.h"

#include <algorithm>
#include <cmath>

#include "Dovado/Document.h"
#include "Dovado/Image.h"
#include "Dovado/Parameter.h"
#include "HostEntry.h"

namespace Dovado {

// Constant-initialised: plug-in entries point at them from their own static initialisers.
ID Operator3D::ClassID{"Operator3D"};
ID Transform3DOperator::ClassID{"Transform3DOperator"};
ID SceneOperator3D::ClassID{"SceneOperator3D"};
ID SceneGeometryOperator3D::ClassID{"SceneGeometryOperator3D"};
ID SurfaceInputs3D::ClassID{"SurfaceInputs3D"};
// The key comes from CLSID_MtlStdInputs rather than from a literal class name.
ID MtlStdInputs::ClassID{CLSID_MtlStdInputs};

namespace {

// This is the factory of the MtlStdInputs entry. Reuser's operator new returns null when memory
// runs short (and counts a shortfall) instead of throwing, so null is passed on.
Object* NewMtlStdInputs(const Registry* reg, const ScriptVal& table, const TagList& tags) {
  void* memory = Reuser::operator new(sizeof(MtlStdInputs));
  if (!memory) return nullptr;
  try {
    return new (memory) MtlStdInputs(reg, table, tags);
  } catch (...) {
    // Placement new does not give the memory back when the constructor throws, so it is returned
    // to Reuser here, which matches the block header it wrote, and the exception goes on.
    Reuser::operator delete(memory);
    throw;
  }
}

// Six entries are made: Operator3D under ThreadedOperator, the transform and scene operators under
// Operator3D, the scene-geometry operator under the scene operator, and two input sets with no
// parent and kinds of their own. Of these, only MtlStdInputs has a factory, so only it can pass
// the factory check in AddSubInputsTagList.
const bool s_Entered = [] {
  // These are static so that the entries outlive the lambda.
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
  // Takes this set out of its operator's list so that no dangling pointer remains there.
  // ~Operator3D clears m_Operator before deleting a set, so the call is skipped then.
  if (m_Operator) m_Operator->ForgetSubInputs(this);
}

Input* SubInputs::BeginControlNest(const ID& name, const ID& id, bool expanded) {
  // A set with no operator has no panel to add to and returns null.
  return m_Operator ? m_Operator->BeginControlNest(name, id, expanded) : nullptr;
}

void SubInputs::EndControlNest() {
  if (m_Operator) m_Operator->EndControlNest();
}

DovadoDoc* SubInputs::GetDoc() const {
  // The operator's document is preferred, and the OBJ_Document given at creation is the fallback.
  DovadoDoc* doc = m_Operator ? m_Operator->GetDoc() : nullptr;
  return doc ? doc : m_Doc;
}

// ---- Inputs3D ----

Inputs3D::Inputs3D(const Registry* reg, const ScriptVal& table, const TagList& tags) : SubInputs(reg, table, tags) {}

Inputs3D::~Inputs3D() = default;

// The base set accepts every change.
bool Inputs3D::NotifyChanged(Input*, Parameter*, double, TagList*) { return true; }

// The base set has no inputs of its own.
bool Inputs3D::AddInputsTagList(const TagList&) { return true; }

void Inputs3D::ShowInputs(bool show) {
  // Only inputs added through this set's AddInputTagList are in m_Inputs, so inputs the operator
  // made itself are left as they are.
  for (Input* input : m_Inputs) {
    if (show)
      input->Show(1);
    else
      input->Hide(1);
  }
}

// The base set has no inputs to fill data from.
Data3D* Inputs3D::ProcessTagList(Request*, Data3D* data, TagList&) { return data; }

// The base set makes no data, so ProcessTagList of a derived set gets null unless it overrides
// this.
Data3D* Inputs3D::CreateData(Request*) { return nullptr; }

Input* Inputs3D::AddInputTagList(const char* name, const ID& id, const TagList& tags) {
  Operator3D* op = GetOperator();
  // The input is made on the operator, so it takes the operator's current page, group and nest.
  // The set also remembers it, which is how Operator3D::NotifyChanged finds the set to tell.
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

namespace {

// Both tables are indexed by channel 0–3 in the same order as m_Color: red, green, blue, alpha.
const char* const kDiffuseNames[4] = {"Diffuse Red", "Diffuse Green", "Diffuse Blue", "Diffuse Alpha"};
const char* const kDiffuseIDs[4] = {"DiffuseRed", "DiffuseGreen", "DiffuseBlue", "DiffuseAlpha"};

double NumberValue(Request* req, Input* input, double def) {
  // The default is used when the input is null or its data is not a Number. The request is read
  // only when an input is given.
  auto* n = input ? dynamic_cast<Number*>(req->GetInputData(input)) : nullptr;
  return n ? n->Value : def;
}

}  // namespace

bool MtlStdInputs::AddInputsTagList(const TagList& tags) {
  // The input given by INP_SubInputs supplies the image that ProcessTagList sets as the texture.
  m_Bound = static_cast<Input*>(tags.GetPtr(INP_SubInputs));
  for (int i = 0; i < 4; ++i) {
    // All four inputs share group 1 with control indexes 0–3, so they form one color control;
    // their defaults come from the current m_Color.
    TagList inputTags{{LINK_DataType, CLSID_DataType_Number},
                      {INP_InputControl, CLSID_InputControl_Color},
                      {INP_ControlGroup, 1},
                      {INP_ControlIndex, i},
                      {INP_MinScale, 0.0},
                      {INP_MaxScale, 1.0},
                      {INP_Default, double(m_Color[i])}};
    // With no operator attached the slot stays null, and ProcessTagList then falls back to m_Color
    // for that channel.
    m_Diffuse[i] = AddInputTagList(kDiffuseNames[i], kDiffuseIDs[i], inputTags);
  }
  return Inputs3D::AddInputsTagList(tags);
}

Data3D* MtlStdInputs::CreateData(Request*) { return new MtlData(GetDoc()); }

// A set that stepped back makes nothing: the material connected to the bound input supplies it.
Data3D* MtlStdInputs::ProcessTagList(Request* req, Data3D* data, TagList& tags) {
  // With no request, or after StepBack(true), the data passes through the base unchanged.
  if (m_SteppedBack || !req) return Inputs3D::ProcessTagList(req, data, tags);
  // Null data means this set makes it, through CreateData.
  if (!data) data = CreateData(req);
  auto* mtl = dynamic_cast<MtlData*>(data);
  // Data of another type is handed back untouched.
  if (!mtl) return data;
  // For example, with m_Color[0] at 0.8, a red input that is missing or has no Number gives 0.8.
  for (int i = 0; i < 4; ++i) mtl->Diffuse[i] = float(NumberValue(req, m_Diffuse[i], m_Color[i]));
  // If the bound input's data is not an Image, SetTexture is passed null.
  if (m_Bound) mtl->SetTexture(dynamic_cast<Image*>(req->GetInputData(m_Bound)));
  return mtl;
}

// m_Color is stored first, so inputs added later take these defaults; inputs that already exist
// have their INP_Default updated.
void MtlStdInputs::SetColor(float r, float g, float b, float a) {
  m_Color[0] = r;
  m_Color[1] = g;
  m_Color[2] = b;
  m_Color[3] = a;
  for (int i = 0; i < 4; ++i)
    if (m_Diffuse[i]) m_Diffuse[i]->SetAttrsTagList(TagList{{INP_Default, double(m_Color[i])}});
}

void MtlStdInputs::StepBack(bool back) { m_SteppedBack = back; }

// ---- Operator3D ----

Operator3D::Operator3D(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : ThreadedOperator(reg, table, tags) {
  (void)s_Entered;
}

// The operator owns its sets. The list is emptied before any set is deleted, and each set is
// detached first, so its destructor does not call ForgetSubInputs on this operator.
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

void Operator3D::NotifyChanged(Input* input, Parameter* p, double time, TagList* tags) {
  // A set may go while being told (its operator outlives it), so the list is copied first.
  const std::vector<SubInputs*> sets = m_SubInputs;
  for (SubInputs* set : sets) {
    // Only Inputs3D sets are told, and only the set that added the changed input; the base is
    // always told afterwards.
    auto* inputs = dynamic_cast<Inputs3D*>(set);
    if (!inputs) continue;
    const std::vector<Input*>& own = inputs->GetInputs();
    if (std::find(own.begin(), own.end(), input) != own.end()) inputs->NotifyChanged(input, p, time, tags);
  }
  ThreadedOperator::NotifyChanged(input, p, time, tags);
}

// A kind of 0 accepts an entry of any kind; otherwise the entry's kind must equal it. The entry
// must also be ready and have a factory.
SubInputs* Operator3D::AddSubInputsTagList(const ID& id, uint32_t kind, const ScriptVal& table, const TagList& tags) {
  const Registry* entry = ClassRegistry.Find(id);
  if (!entry || !entry->IsReady() || !entry->GetFactory()) return nullptr;
  if (kind != 0 && entry->GetKind() != int64_t(kind)) return nullptr;
  // The caller's tags are copied, and the operator's document is added only when the caller gave
  // none.
  TagList made(tags);
  if (!made.Has(OBJ_Document)) made.Add(OBJ_Document, static_cast<const void*>(GetDoc()));
  Object* object = entry->New(table, made);
  auto* set = dynamic_cast<SubInputs*>(object);
  // An object that is not a SubInputs is deleted, and null is returned.
  if (!set) {
    delete object;
    return nullptr;
  }
  try {
    // If the list cannot grow, the set is deleted before the exception goes on. Its operator is
    // not set yet, so its destructor leaves this list alone.
    m_SubInputs.push_back(set);
  } catch (...) {
    delete set;
    throw;
  }
  set->SetOperator(this);
  return set;
}

void Operator3D::ForgetSubInputs(SubInputs* set) {
  // Every occurrence is removed; a set that is not in the list changes nothing.
  m_SubInputs.erase(std::remove(m_SubInputs.begin(), m_SubInputs.end(), set), m_SubInputs.end());
}

// ---- Transform3DOperator ----

namespace {

// The order matters to TransformOf: indexes 0–2 translate, 3–5 rotate in degrees about X, Y and Z,
// and 6 is a uniform scale.
const char* const kTransformNames[7] = {"Translate X", "Translate Y", "Translate Z", "Rotate X",
                                        "Rotate Y",    "Rotate Z",    "Scale"};
const char* const kTransformIDs[7] = {"TranslateX", "TranslateY", "TranslateZ", "RotateX",
                                      "RotateY",    "RotateZ",    "Scale"};

// Only the four entries of the turned plane are written, with indexing row*4+column, as the
// translation in m[3], m[7] and m[11] also assumes. Axis 0 turns y–z, 1 turns z–x and 2 turns x–y.
// At 90° about Z, c=0 and s=1, so m[1]=-1 and m[4]=1.
Matrix4f RotationAbout(int axis, double degrees) {
  const double a = degrees * 3.14159265358979323846 / 180.0;
  const float c = float(std::cos(a)), s = float(std::sin(a));
  Matrix4f m;
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;  // the plane turned: y-z, z-x, x-y
  m.m[i * 4 + i] = c;
  m.m[i * 4 + j] = -s;
  m.m[j * 4 + i] = s;
  m.m[j * 4 + j] = c;
  return m;
}

}  // namespace

Transform3DOperator::Transform3DOperator(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : Operator3D(reg, table, tags) {
  for (int i = 0; i < 7; ++i) {
    // The scale ranges 0–2 with default 1, the angles −180–180 and the translations −1–1 with
    // default 0; these are the control's scale limits, set through INP_MinScale and INP_MaxScale.
    const bool scale = i == 6, angle = i >= 3 && i < 6;
    TransformInputs[i] = AddInputTagList(kTransformNames[i], kTransformIDs[i],
                                         TagList{{LINK_DataType, CLSID_DataType_Number},
                                                 {INP_InputControl, CLSID_InputControl_Screw},
                                                 {INP_MinScale, scale ? 0.0 : (angle ? -180.0 : -1.0)},
                                                 {INP_MaxScale, scale ? 2.0 : (angle ? 180.0 : 1.0)},
                                                 {INP_Default, scale ? 1.0 : 0.0}});
  }
  SceneOutput = AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_3D}, {LINK_Main, 1}});
}

Matrix4f Transform3DOperator::TransformOf(Request* req) {
  double v[7];
  // The fallbacks (1 for scale, 0 for the rest) match the inputs' defaults, so a missing input
  // acts like an untouched one.
  for (int i = 0; i < 7; ++i) v[i] = NumberValue(req, TransformInputs[i], i == 6 ? 1.0 : 0.0);
  Matrix4f scale;
  scale.m[0] = scale.m[5] = scale.m[10] = float(v[6]);
  // For a column vector on the right, the scale acts first, then the X, Y and Z rotations.
  Matrix4f m = RotationAbout(2, v[5]) * RotationAbout(1, v[4]) * RotationAbout(0, v[3]) * scale;
  // The translation is written after the product, so it is neither rotated nor scaled; Translate X
  // = 0.5 puts 0.5 in m[3].
  m.m[3] = float(v[0]);
  m.m[7] = float(v[1]);
  m.m[11] = float(v[2]);
  return m;
}

Transform3DOperator::~Transform3DOperator() = default;

bool Transform3DOperator::OnConnect(Link* link, Link* other, TagList* tags) {
  return Operator3D::OnConnect(link, other, tags);
}

void Transform3DOperator::Process(Request* req) {
  // The base CreateScene returns null, so the base Process sets no output; a scene appears only
  // when a derived class supplies a node.
  Node3D* node = CreateScene(req, nullptr);
  if (!node) return;
  Scene3D* scene = nullptr;
  Node3D* root = nullptr;
  Node3D* transform = nullptr;
  // Only bad_alloc is caught here; whatever did not get made stays null and is checked below.
  try {
    scene = new Scene3D(GetDoc(), req);
    root = new Node3D(Node3D::NODE_Root, this, 0);
    transform = new Node3D(Node3D::NODE_Transform, this, 0);
  } catch (const std::bad_alloc&) {
  }
  if (!scene || !root || !transform) {
    delete node;
    delete transform;
    delete root;
    // A scene is released with Recycle, not delete.
    if (scene) scene->Recycle();
    req->SetFailed(std::string(GetName()) + ": out of memory while building the scene");
    return;
  }
  // Each node belongs to its parent once it was added; until then it goes here when memory runs out.
  try {
    transform->SetTransformMatrix(TransformOf(req));
    transform->AddChild(node);
    // Each pointer is nulled once its parent owns it, so the catch below frees only what nobody
    // owns yet.
    node = nullptr;
    root->AddChild(transform);
    transform = nullptr;
    root->SetName(GetName());
    scene->SetRootNode(root);
    root = nullptr;
  } catch (...) {
    delete node;
    delete transform;
    delete root;
    scene->Recycle();
    throw;
  }
  req->SetOutputData(SceneOutput, scene);
}

Node3D* Transform3DOperator::CreateScene(Request*, TagList*) { return nullptr; }

// The result is one above the highest main number; outputs with main 1 give 2, and no numbered
// links give 1.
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
  // Both links use main number 1, so "#1" finds the scene input and the scene output.
  SceneInput = AddInputTagList("SceneInput", "SceneInput", TagList{{LINK_DataType, CLSID_DataType_3D}, {LINK_Main, 1}});
  SceneOutput = AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_3D}, {LINK_Main, 1}});
}

SceneOperator3D::~SceneOperator3D() = default;

// With no incoming scene, no output is set.
void SceneOperator3D::Process(Request* req) {
  auto* incoming = dynamic_cast<Scene3D*>(req->GetInputData(SceneInput));
  if (!incoming) return;
  Scene3D* scene = nullptr;
  try {
    // The incoming scene is left unchanged; all work is done on the copy.
    scene = static_cast<Scene3D*>(incoming->Copy());
    if (!scene) throw OutOfMemoryException3D();
    if (Node3D* root = scene->GetRootNode()) WalkNode(root, nullptr);
  } catch (const std::bad_alloc& e) {
    m_CurrentNode = nullptr;
    if (scene) scene->Recycle();
    req->SetFailed(std::string(GetName()) + ": " + e.what());
    return;
  }
  m_CurrentNode = nullptr;
  req->SetOutputData(SceneOutput, scene);
}

void SceneOperator3D::WalkNode(Node3D* node, Node3D* parent) {
  // Walks depth-first, each node before its children. A false from ProcessNode skips the rebuild
  // of that node only; its children are still walked.
  if (ProcessNode(node, parent) && m_WantGeometry && node->GetType() == Node3D::NODE_Surface) RebuildGeometry(node);
  for (int i = 0; i < node->GetNumChildren(); ++i) WalkNode(node->GetChild(i), node);
}

// Geometry comes from the node's data and goes back as finished geometry held by new data.
void SceneOperator3D::RebuildGeometry(Node3D* node) {
  // Nodes whose data is not surface data keep their data.
  auto* surface = dynamic_cast<SurfaceData3D*>(node->GetData());
  if (!surface) return;
  std::vector<Geometry3D*> built;
  auto* result = new GeometryData3D(surface->GetDoc());
  if (!result) throw OutOfMemoryException3D();
  try {
    TagList tags;
    surface->CreateGeometryTagList(built, tags);
    m_CurrentNode = node;
    for (size_t i = 0; i < built.size(); ++i) {
      // The base ProcessGeometry calls Use() on the same geometry and returns it before the
      // Recycle below.
      Geometry3D* done = ProcessGeometry(built[i]);
      built[i]->Recycle();
      // Nulled so the catch does not recycle it a second time.
      built[i] = nullptr;
      result->Add(done);
    }
  } catch (...) {
    for (Geometry3D* g : built)
      if (g) g->Recycle();
    result->Recycle();
    throw;
  }
  // The old data is released only after every geometry is done; if anything fails, the node keeps
  // its old data.
  node->GetData()->Recycle();
  node->SetData(result);
}

void SceneOperator3D::NotifyChanged(Input* input, Parameter* p, double time, TagList* tags) {
  Operator3D::NotifyChanged(input, p, time, tags);
}

// Geometry is asked for request by request.
bool SceneOperator3D::PrepareProcess(Request* req) {
  // The flag is reset before PreProcessScene runs, so each request starts without geometry unless
  // a subclass sets it there, as SceneGeometryOperator3D does.
  m_WantGeometry = false;
  return PreProcessScene(req);
}

bool SceneOperator3D::PreProcessScene(Request*) { return true; }

bool SceneOperator3D::ProcessNode(Node3D*, Node3D*) { return true; }

// A null geometry passes through as null.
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
  // This makes WalkNode rebuild surface nodes into finished geometry for this request.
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
