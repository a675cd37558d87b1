// Merge3D: several scenes under one root.
#include "Dovado/Request.h"
#include "Dovado/Scene3DTools.h"
#include "HostEntry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Dovado {

ID Merge3D::ClassID{"Merge3D"};

namespace {

// Builds the tool in memory from Reuser's allocator with placement new. If the constructor throws,
// the memory goes back through the matching Reuser delete and the exception carries on.
Object* NewMerge3D(const Registry* reg, const ScriptVal& table, const TagList& tags) {
  void* memory = Reuser::operator new(sizeof(Merge3D));
  if (!memory) return nullptr;
  try {
    return new (memory) Merge3D(reg, table, tags);
  } catch (...) {
    Reuser::operator delete(memory);
    throw;
  }
}

// Registers Merge3D with its own static Registry while statics are initialised, as a
// ThreadedOperator-based tool in the Dovado\\3D category.
const bool s_Entered = [] {
  static Registry reg;
  return EnterHostClass(reg, {&Merge3D::ClassID, &ThreadedOperator::ClassID, CK_Tool, "Merge3D", &NewMerge3D,
                              "Dovado\\3D", "Merge 3D", "M3D"});
}();

// The nodes of the tree under node, itself included, counted until they pass limit.
int64_t NodesUpTo(const Node3D* node, int64_t limit) {
  int64_t count = 0;
  std::vector<const Node3D*> open{node};
  // The loop stops as soon as count passes limit, so the result is at most limit + 1: with limit
  // 3, a tree of ten nodes gives 4. Null children are skipped.
  while (!open.empty() && count <= limit) {
    const Node3D* n = open.back();
    open.pop_back();
    ++count;
    for (int i = 0; i < n->GetNumChildren(); ++i)
      if (const Node3D* child = n->GetChild(i)) open.push_back(child);
  }
  return count;
}

}  // namespace

Merge3D::Merge3D(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : ThreadedOperator(reg, table, tags) {
  (void)s_Entered;
  // The inputs are named Scene1, Scene2 and so on, with main number i + 1 and INP_Required 0.
  for (int i = 0; i < kInputs; ++i) {
    const std::string name = "Scene" + std::to_string(i + 1);
    m_Scenes[i] = AddInputTagList(name.c_str(), name.c_str(),
                                  TagList{{LINK_DataType, CLSID_DataType_3D}, {LINK_Main, i + 1}, {INP_Required, 0}});
  }
  m_Output = AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_3D}, {LINK_Main, 1}});
}

Merge3D::~Merge3D() = default;

void Merge3D::Process(Request* req) {
  auto* scene = new Scene3D(GetDoc(), req);
  auto* root = new Node3D(Node3D::NODE_Root, this, 0);
  if (!scene || !root) {
    delete root;
    if (scene) scene->Recycle();
    req->SetFailed(std::string(GetName()) + ": out of memory while merging");
    return;
  }
  root->SetName(GetName());
  // From here on the failure paths recycle only the scene, never root on its own.
  scene->SetRootNode(root);
  // The copies are counted before any is made: the root and every input's tree.
  int64_t nodes = 1;
  for (Input* input : m_Scenes) {
    auto* in = dynamic_cast<Scene3D*>(req->GetInputData(input));
    if (!in || !in->GetRootNode()) continue;
    // Capping each walk at kMaxNodes keeps a huge input from being walked in full. The sum check
    // below still catches inputs that are small one by one but too large together.
    nodes += NodesUpTo(in->GetRootNode(), kMaxNodes);
    if (nodes > kMaxNodes) {
      scene->Recycle();
      const Registry* entry = GetRegistry();
      // The message names the registry entry when its name is non-empty, else the tool's own name.
      const std::string tool = entry && *entry->GetName() ? entry->GetName() : GetName();
      req->SetFailed(tool + ": \"" + input->GetName() + "\" asks for more than " + std::to_string(kMaxNodes) +
                     " nodes");
      return;
    }
  }
  try {
    for (Input* input : m_Scenes) {
      auto* in = dynamic_cast<Scene3D*>(req->GetInputData(input));
      if (!in || !in->GetRootNode()) continue;
      Node3D* copy = in->GetRootNode()->Copy();
      if (!copy) throw OutOfMemoryException3D();
      try {
        // If AddChild throws, the copy is not in the tree yet, so it is deleted here before the
        // exception goes on.
        root->AddChild(copy);
      } catch (...) {
        delete copy;
        throw;
      }
    }
  } catch (const std::bad_alloc&) {
    scene->Recycle();
    req->SetFailed(std::string(GetName()) + ": out of memory while merging");
    return;
  }
  req->SetOutputData(m_Output, scene);
}

}  // namespace Dovado
