#pragma once
// 3-D operators and the input sets they carry.
//
//   ThreadedOperator - Operator3D -+- Transform3DOperator
//                                  +- SceneOperator3D - SceneGeometryOperator3D
//   Object - SubInputs - Inputs3D -+- SurfaceInputs3D
//                                  +- MtlStdInputs
//
// An input set is made by the host from its registry ID for an operator
// (Operator3D::AddSubInputsTagList). Its inputs live on that operator's panel, inside whatever
// group the operator has open, and it reads their values from the operator's requests; changes of
// its inputs reach the set's NotifyChanged through the operator. The operator owns the sets it
// made and deletes those still alive when it is destroyed; deleting a set earlier takes it off
// its operator's list.
#include <cstdint>
#include <vector>

#include "ID.h"
#include "Object.h"
#include "Operator.h"
#include "Scene3D.h"
#include "TagList.h"

namespace Dovado {

class Operator3D;

class SubInputs : public Object {
 public:
  // The tags may carry OBJ_Document.
  SubInputs(const Registry* reg, const ScriptVal& table, const TagList& tags);
  SubInputs(const SubInputs&) = delete;
  SubInputs& operator=(const SubInputs&) = delete;
  ~SubInputs() override;
  uint32_t SizeOf() override { return sizeof(SubInputs); }

  bool Init() { return true; }
  // Nests on the owning operator's panel; null (nothing opened) without an operator.
  Input* BeginControlNest(const ID& name, const ID& id, bool expanded);
  void EndControlNest();

  Operator3D* GetOperator() const { return m_Operator; }
  // The owning operator's document, else the one the set was made for.
  DovadoDoc* GetDoc() const;

  // Host side: ties the set to the operator that made it (null unties it).
  void SetOperator(Operator3D* op) { m_Operator = op; }

 private:
  Operator3D* m_Operator = nullptr;
  DovadoDoc* m_Doc = nullptr;
};

class Inputs3D : public SubInputs {
 public:
  Inputs3D(const Registry* reg, const ScriptVal& table, const TagList& tags);
  ~Inputs3D() override;
  uint32_t SizeOf() override { return sizeof(Inputs3D); }

  // Input changes of the set's inputs; true: taken in.
  virtual bool NotifyChanged(Input* input, Parameter* p, double time, TagList* tags);
  // Adds the set's own inputs.
  virtual bool AddInputsTagList(const TagList& tags);
  // Shows or hides every input the set added.
  virtual void ShowInputs(bool show);
  // Fills data from the set's inputs for the request and returns it, the caller's reference
  // travelling with it.
  virtual Data3D* ProcessTagList(Request* req, Data3D* data, TagList& tags);
  // A new data object of the set's kind for the request (one reference), or null.
  virtual Data3D* CreateData(Request* req);

  // Inputs and pages on the owning operator's panel; null / false without an operator.
  Input* AddInputTagList(const char* name, const ID& id, const TagList& tags);
  bool AddControlPageTagList(const char* name, const TagList& tags);
  const std::vector<Input*>& GetInputs() const { return m_Inputs; }

 private:
  std::vector<Input*> m_Inputs;
};

// Input sets whose data is a surface (kind 0x311C00).
class SurfaceInputs3D : public Inputs3D {
 public:
  SurfaceInputs3D(const Registry* reg, const ScriptVal& table, const TagList& tags);
  ~SurfaceInputs3D() override;
  uint32_t SizeOf() override { return sizeof(SurfaceInputs3D); }

  bool NotifyChanged(Input* input, Parameter* p, double time, TagList* tags) override;
  bool AddInputsTagList(const TagList& tags) override;
  void ShowInputs(bool show) override;
  Data3D* ProcessTagList(Request* req, Data3D* data, TagList& tags) override;

  static ID ClassID;
  static bool RegInit(Registry* reg);
  static void RegCleanup(Registry* reg);
};

// The host's standard material inputs (kind 0x291C00, ID "MtlStdInputs"): the colour inputs
// "Diffuse Red", "Diffuse Green", "Diffuse Blue" and "Diffuse Alpha", bound to one material input
// (INP_SubInputs in AddInputsTagList's tags). Per request they make a material of that colour,
// textured with the bound input's image when it gives one, unless a material connected to the
// bound input has taken over (StepBack(true)); then they hand on no material of their own.
class MtlStdInputs : public Inputs3D {
 public:
  MtlStdInputs(const Registry* reg, const ScriptVal& table, const TagList& tags);
  ~MtlStdInputs() override;
  uint32_t SizeOf() override { return sizeof(MtlStdInputs); }

  bool AddInputsTagList(const TagList& tags) override;
  Data3D* ProcessTagList(Request* req, Data3D* data, TagList& tags) override;
  Data3D* CreateData(Request* req) override;

  // The colour new values start from: the defaults of the four inputs.
  void SetColor(float r, float g, float b, float a);
  // true: a material connected to the bound input takes over; false: the set supplies it again.
  void StepBack(bool back);
  bool IsSteppedBack() const { return m_SteppedBack; }
  Input* GetBoundInput() const { return m_Bound; }
  const float* GetColor() const { return m_Color; }

  static ID ClassID;

 private:
  Input* m_Bound = nullptr;
  Input* m_Diffuse[4] = {nullptr, nullptr, nullptr, nullptr};
  float m_Color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  bool m_SteppedBack = false;
};

class Operator3D : public ThreadedOperator {
 public:
  Operator3D(const Registry* reg, const ScriptVal& table, const TagList& tags);
  ~Operator3D() override;
  uint32_t SizeOf() override { return sizeof(Operator3D); }

  bool CheckRequest(Request* req) override;
  bool OnConnect(Link* link, Link* other, TagList* tags) override;
  bool OnStartRender(RenderMessage* msg, TagList* tags) override;
  bool HandleEvent(const ID& event, void* data, TagList& tags) override;
  // Also tells the input set that added the input, if any.
  void NotifyChanged(Input* input, Parameter* p, double time, TagList* tags) override;

  // Makes the input set registered under id for this operator through the entry's factory (with
  // the operator's document in the tags) and keeps it; null when no ready entry of that kind (0:
  // any) is registered under id or it is no input set. The caller adds the set's inputs.
  SubInputs* AddSubInputsTagList(const ID& id, uint32_t kind, const ScriptVal& table, const TagList& tags);
  const std::vector<SubInputs*>& GetSubInputs() const { return m_SubInputs; }

  static MtlData* ConvertToMtlData(Parameter* value) { return Dovado::ConvertToMtlData(value); }

  static ID ClassID;

 private:
  friend class SubInputs;
  void ForgetSubInputs(SubInputs* set);

  std::vector<SubInputs*> m_SubInputs;
};

// Operators that place one scene node (made by CreateScene) with the host's transform inputs and
// hand the scene to output "Output". Inputs "Translate X/Y/Z", "Rotate X/Y/Z" (degrees, turned
// about x, then y, then z) and "Scale"; the node is scaled, turned, then moved. Process calls
// CreateScene once and outputs a scene of a root, a transform node and the node; no node, no
// scene (CreateScene may fail the request).
class Transform3DOperator : public Operator3D {
 public:
  Transform3DOperator(const Registry* reg, const ScriptVal& table, const TagList& tags);
  ~Transform3DOperator() override;
  uint32_t SizeOf() override { return sizeof(Transform3DOperator); }

  bool OnConnect(Link* link, Link* other, TagList* tags) override;
  void Process(Request* req) override;
  // The node this operator contributes (the caller owns it), or null.
  virtual Node3D* CreateScene(Request* req, TagList* tags);

  // The main number a new input (input true) or output would take: one above the highest given.
  int GetNextMainValue(bool input, TagList* tags) const;

  static ID ClassID;
  static bool RegInit(Registry* reg);
  static void RegCleanup(Registry* reg);

 protected:
  // The transform the inputs give for the request.
  Matrix4f TransformOf(Request* req);

  Output* SceneOutput = nullptr;
  Input* TransformInputs[7] = {};
};

// Operators that rewrite an incoming scene: input "SceneInput" (main 1), output "Output".
// Per request the host calls PreProcessScene, then Process, which walks a copy of the scene
// parent first: ProcessNode for every node and, when geometry is wanted and ProcessNode accepted
// a surface node, builds the node's geometry, calls ProcessGeometry for each geometry with the
// node current, and replaces the node's data by a GeometryData3D holding the results. No scene
// in, none out; OutOfMemoryException3D fails the request with a message.
class SceneOperator3D : public Operator3D {
 public:
  SceneOperator3D(const Registry* reg, const ScriptVal& table, const TagList& tags);
  ~SceneOperator3D() override;
  uint32_t SizeOf() override { return sizeof(SceneOperator3D); }

  void Process(Request* req) override;
  void NotifyChanged(Input* input, Parameter* p, double time, TagList* tags) override;
  bool PrepareProcess(Request* req) override;

  virtual bool PreProcessScene(Request* req);
  // False leaves the node as it is.
  virtual bool ProcessNode(Node3D* node, Node3D* parent);
  // The geometry to put in place of geometry, with one reference for the caller.
  virtual Geometry3D* ProcessGeometry(Geometry3D* geometry);

  // The node being walked (null outside the walk).
  Node3D* GetCurrentNode() const { return m_CurrentNode; }

 private:
  void WalkNode(Node3D* node, Node3D* parent);
  void RebuildGeometry(Node3D* node);

 public:

  static ID ClassID;

 protected:
  Input* SceneInput = nullptr;
  Output* SceneOutput = nullptr;
  // Asks the walk for ProcessGeometry calls.
  bool m_WantGeometry = false;
  Node3D* m_CurrentNode = nullptr;
};

// Scene operators that rewrite geometry: the base PreProcessScene asks for it.
class SceneGeometryOperator3D : public SceneOperator3D {
 public:
  SceneGeometryOperator3D(const Registry* reg, const ScriptVal& table, const TagList& tags);
  ~SceneGeometryOperator3D() override;
  uint32_t SizeOf() override { return sizeof(SceneGeometryOperator3D); }

  void NotifyChanged(Input* input, Parameter* p, double time, TagList* tags) override;
  bool PreProcessScene(Request* req) override;
  bool ProcessNode(Node3D* node, Node3D* parent) override;
  Geometry3D* ProcessGeometry(Geometry3D* geometry) override;

  static ID ClassID;
};

}  // namespace Dovado
