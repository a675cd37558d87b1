#pragma once
// Operators: the host side of a tool. An operator builds its inputs, outputs, pages and nests
// when it is constructed and answers the document's callbacks.
//
//   Object - Operator - ThreadedOperator -+- SourceOperator
//                                          +- MaskOperator
//                                          +- Operator3D ... (3-D operators)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ID.h"
#include "Link.h"
#include "Object.h"
#include "Request.h"
#include "TagList.h"
#include "Types.h"

namespace Dovado {

class DovadoDoc;
class Parameter;

// Sent to every operator of a render job before the first request.
class RenderMessage {
 public:
  double FirstFrame = 0.0;
  double LastFrame = 0.0;
  double Step = 1.0;
  bool Quick = false;
  int Proxy = 1;
};

// A control page of the operator's panel.
struct ControlPage {
  std::string Name;
  TagList Tags;
};

// A group of the operator's panel (BeginGroup .. EndGroupTagList).
struct ControlGroup {
  std::string Name;
  ID GroupID;
  bool Expanded = false;
  TagList Tags;  // given at EndGroupTagList
};

class Operator : public Object {
 public:
  // The tags may carry OBJ_Document, the document the operator is made for.
  Operator(const Registry* reg, const ScriptVal& table, const TagList& tags);
  ~Operator() override;
  uint32_t SizeOf() override { return sizeof(Operator); }

  // Callbacks, in this order. Derived classes call the host versions after their own work.
  virtual bool CheckRequest(Request* req);
  // link is the input, other the output being connected, or null for a disconnection. Before
  // the connection is made; false refuses it.
  virtual bool OnConnect(Link* link, Link* other, TagList* tags);
  virtual void OnConnected(Link* link, Link* other, TagList* tags);
  virtual bool OnStartRender(RenderMessage* msg, TagList* tags);
  virtual void Process(Request* req);
  virtual void PreCalcProcess(Request* req);
  // After every value change of an input (the parameter is lent; null on a disconnection).
  virtual void NotifyChanged(Input* input, Parameter* p, double time, TagList* tags);
  // Valid at the request's time only when an input is animated or connected, else at all times.
  virtual TimeExtent GetValid(Request* req, TagList* tags);
  virtual bool HandleEvent(const ID& event, void* data, TagList& tags);

  // Building. Names are labels and IDs script-safe labels; both are copied. A second input (or
  // output) with an ID already taken is renamed ID2, ID3, ...
  Input* AddInputTagList(const char* name, const ID& id, const TagList& tags);
  Output* AddOutputTagList(const char* name, const ID& id, const TagList& tags);
  // Later inputs go onto this page; a page of the same name is reused.
  bool AddControlPageTagList(const char* name, const TagList& tags);
  // A nest is an input (no data type) that later inputs sit inside until EndControlNest.
  Input* BeginControlNest(const ID& name, const ID& id, bool expanded);
  void EndControlNest();
  void BeginGroup(const char* name, const ID& id, bool expanded, bool flag);
  void EndGroupTagList(const TagList& tags = TagList());

  DovadoDoc* GetDoc() const { return m_Doc; }
  const char* GetName() const { return m_Name.c_str(); }

  // Host side: the panel model and lookups.
  const std::vector<Input*>& GetInputs() const { return m_InputList; }
  const std::vector<Output*>& GetOutputs() const { return m_OutputList; }
  const std::vector<ControlPage>& GetPages() const { return m_Pages; }
  const std::vector<ControlGroup>& GetGroups() const { return m_Groups; }
  // By ID, then by display name; "#n" finds the main number n.
  Input* FindInput(const char* idOrName) const;
  Output* FindOutput(const char* idOrName) const;
  Input* FindMainInput(int number) const;
  Output* FindMainOutput(int number) const;
  // Host side: the document sets these when it takes the operator in.
  void SetDoc(DovadoDoc* doc) { m_Doc = doc; }
  void SetName(const char* name) { m_Name = name ? name : ""; }

  // Host side hooks around a request. StartRequest runs before the checks (sources take their
  // render settings there); PrepareProcess runs after them and before Process (scene operators
  // walk their scene there); false skips Process and fails the request.
  virtual void StartRequest(Request* req);
  virtual bool PrepareProcess(Request* req);

  static ID ClassID;
  static bool RegInit(Registry* reg);
  static void RegCleanup(Registry* reg);

 private:
  std::string UniqueID(const ID& id, bool input) const;
  void PlaceInput(Input* input);

  DovadoDoc* m_Doc = nullptr;
  std::string m_Name;
  std::vector<std::unique_ptr<Input>> m_Inputs;
  std::vector<std::unique_ptr<Output>> m_Outputs;
  std::vector<Input*> m_InputList;
  std::vector<Output*> m_OutputList;
  std::vector<ControlPage> m_Pages;
  std::vector<ControlGroup> m_Groups;
  std::vector<Input*> m_NestStack;
  std::vector<int> m_GroupStack;
  int m_CurrentPage = -1;
};

class ThreadedOperator : public Operator {
 public:
  ThreadedOperator(const Registry* reg, const ScriptVal& table, const TagList& tags);
  ~ThreadedOperator() override;
  uint32_t SizeOf() override { return sizeof(ThreadedOperator); }

  // Called on the worker threads, once for every chunk of a DoMultiProcess call.
  virtual void ProcessChunk(Request* req, int chunk);
  // Runs ProcessChunk(req, i) for every i < count on the worker threads and returns when all have
  // finished. Every chunk runs even when one throws; the first exception is rethrown here.
  bool DoMultiProcess(Request* req, int count);

  static ID ClassID;
};

// Base of tools that make an image from scratch: inputs "Width" and "Height" (defaults from the
// document format) and the image output "Output" (main 1). The document fills the render settings
// before each request.
class SourceOperator : public ThreadedOperator {
 public:
  SourceOperator(const Registry* reg, const ScriptVal& table, const TagList& tags);
  ~SourceOperator() override;
  uint32_t SizeOf() override { return sizeof(SourceOperator); }

  bool CheckRequest(Request* req) override;
  void PreCalcProcess(Request* req) override;
  void NotifyChanged(Input* input, Parameter* p, double time, TagList* tags) override;
  void StartRequest(Request* req) override;

  static ID ClassID;

 protected:
  Input* WidthInput = nullptr;
  Input* HeightInput = nullptr;
  Output* ImageOutput = nullptr;
  int FieldMode = 0;
  int FieldNumber = 0;
  int ProxyScale = 1;
  double PixelAspectX = 1.0;
  double PixelAspectY = 1.0;
};

// Base of mask tools: output "Output" (Mask, main 1); its own processing outputs a transparent
// mask of the document's size.
class MaskOperator : public ThreadedOperator {
 public:
  MaskOperator(const Registry* reg, const ScriptVal& table, const TagList& tags);
  ~MaskOperator() override;
  uint32_t SizeOf() override { return sizeof(MaskOperator); }

  bool CheckRequest(Request* req) override;
  void Process(Request* req) override;
  void NotifyChanged(Input* input, Parameter* p, double time, TagList* tags) override;

  static ID ClassID;

 protected:
  Output* MaskOutput = nullptr;
};

}  // namespace Dovado
