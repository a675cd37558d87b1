/*
 * Tests Registry entries and RegistryList lookups on private lists, the host's global
 * ClassRegistry, and the plug-in loader with a probe module. _Init fills entries from a TagList,
 * often built on the stack and overwritten straight after to show that _Init keeps its own copies.
 * New builds objects through the entry's factory, and destroying an entry unlinks it and calls its
 * cleanup function. The loader tests load the probe module, check its reported problems, unload it
 * through an unload hook and load it again, comparing Reuser's live blocks before and after.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Dovado/Object.h"
#include "Dovado/Parameter.h"
#include "Dovado/Plugin.h"
#include "Dovado/Registry.h"

using namespace Dovado;

namespace {

// Records the table's Key field, or -1 if it is absent, so a test can see that New passes the
// table through.
struct Made : Object {
  Made(const Registry* reg, const ScriptVal& table, const TagList& tags) : Object(reg, table, tags) {
    seenTable = table.FindKey("Key").GetInt(-1);
  }
  uint32_t SizeOf() override { return sizeof(Made); }
  int64_t seenTable;
};

Object* MadeFactory(const Registry* reg, const ScriptVal& table, const TagList& tags) {
  return new Made(reg, table, tags);
}

// Allocates more than the object's size, which the host reports.
Object* OversizeFactory(const Registry* reg, const ScriptVal& table, const TagList& tags) {
  // Allocates eight bytes more than the object, so SizeOf disagrees with the allocation; a null
  // from the allocator is passed on as null.
  void* memory = Reuser::operator new(sizeof(Made) + 8);
  return memory ? new (memory) Made(reg, table, tags) : nullptr;
}

// Set by the cleanup function of entries made by EnterFromStack, so a test can see which entry was
// cleaned up and how often.
const Registry* g_CleanedUp = nullptr;
int g_Cleanups = 0;
void RecordCleanup(Registry* reg) {
  g_CleanedUp = reg;
  ++g_Cleanups;
}

// Turns a factory pointer into the untyped pointer that tag arrays hold.
const void* Fn(Object* (*f)(const Registry*, const ScriptVal&, const TagList&)) { return reinterpret_cast<const void*>(f); }

// Builds the tag array on the stack, as a plug-in's initialiser does; it is gone after the call.
void EnterFromStack(Registry& reg, RegistryList& list, const char* idText, const ID* parent, const ResColor* tile) {
  char name[32], category[32], idCopy[64];
  std::strcpy(name, "Made Name");
  std::strcpy(category, "Host\\Tests");
  std::strcpy(idCopy, idText);
  // Tag and value pairs, ending in two zeros; the output type reuses the name buffer.
  const uint64_t pairs[] = {REG_ClassKind, CK_Tool,
                            REG_ParentClassID, TagPtr(parent),
                            REG_Factory, TagPtr(Fn(&MadeFactory)),
                            REG_CleanupFunc, TagPtr(reinterpret_cast<const void*>(&RecordCleanup)),
                            REG_Name, TagText(name),
                            REG_Category, TagText(category),
                            REG_OutputType, TagText(name),
                            REG_TileColor, TagPtr(tile),
                            0, 0};
  const TagList tags(pairs, false);
  EXPECT_TRUE(reg._Init(&list, ID(idCopy), tags));
  // After _Init the buffers are overwritten, so later reads of name, category or ID through the
  // entry only pass if _Init copied them.
  std::memset(name, 'x', sizeof name);
  std::memset(category, 'x', sizeof category);
  std::memset(idCopy, 'x', sizeof idCopy);
}

// Every tag given comes back after the buffers were overwritten. The tile colour is kept as a
// pointer, and the parent ID is compared by value.
TEST(Registry, InitCopiesEverythingItIsGiven) {
  RegistryList list;
  const ResColor tile(Color(139, 187, 11, 255), Color(0, 0, 0, 255));
  const ID parent("Some.Parent");
  Registry reg;
  EnterFromStack(reg, list, "Test.Made", &parent, &tile);
  EXPECT_EQ(reg.GetID(), ID("Test.Made"));
  EXPECT_STREQ(reg.GetName(), "Made Name");
  EXPECT_STREQ(reg.GetCategory(), "Host\\Tests");
  EXPECT_EQ(reg.GetOutputType(), ID("Made Name"));
  EXPECT_EQ(reg.GetKind(), CK_Tool);
  EXPECT_EQ(reg.GetFactory(), &MadeFactory);
  EXPECT_EQ(reg.GetTileColor(), &tile);
  EXPECT_EQ(reg.GetParentID(), parent);
  EXPECT_TRUE(reg.IsMenuEntry());
  // Tags the entry was not given are absent, not zero.
  EXPECT_FALSE(reg.Find(REG_Help));
  EXPECT_FALSE(reg.Find(REG_TimeDependent));
  EXPECT_STREQ(reg.GetHelp(), "");
  // _Init on an entry that is already entered returns false and leaves both the entry and the list
  // unchanged.
  EXPECT_FALSE(reg._Init(&list, ID("Again"), TagList()));  // an entered entry does not change
  EXPECT_EQ(list.Count(), 1);
}

TEST(Registry, InitNeverReadsTheParentID) {
  // The parent's ID lives on a page that cannot be read while the entry is made, like a static ID
  // of a module that is constructed after the entry.
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  // The page starts with no access, so any read of the parent ID during _Init would fault.
  void* memory = mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  const ID* parent = static_cast<const ID*>(memory);
  RegistryList list;
  Registry reg;
  const uint64_t pairs[] = {REG_ClassKind, CK_OperatorBase, REG_ParentClassID, TagPtr(parent), 0, 0};
  ASSERT_TRUE(reg._Init(&list, ID("Test.Child"), TagList(pairs, false)));
  ASSERT_EQ(mprotect(memory, page, PROT_READ | PROT_WRITE), 0);
  // Once readable, the page holds zeros and the parent reads as NOID. After an ID is constructed
  // there, GetParentID returns it, so the parent ID is read at each call and not at _Init.
  EXPECT_EQ(reg.GetParentID(), NOID);  // zero bits before the parent's constructor ran
  new (memory) ID("Test.Parent", true);
  EXPECT_EQ(reg.GetParentID(), ID("Test.Parent"));
  munmap(memory, page);
}

// Two entries share the text Test.Parent, and Find returns the one entered first. The lookup ID is
// built from a temporary string, so matching is by text.
TEST(Registry, LookupFindsTheFirstEntryByText) {
  RegistryList list;
  const ID parentID("Test.Parent");
  Registry parent, child, duplicate;
  parent._Init(&list, parentID, TagList{{REG_ClassKind, int64_t(0)}});
  child._Init(&list, ID("Test.Child"), TagList{{REG_ParentClassID, static_cast<const void*>(&parentID)}});
  duplicate._Init(&list, ID("Test.Parent"), TagList());
  EXPECT_EQ(list.Find(ID(std::string("Test.Parent").c_str())), &parent);
  EXPECT_EQ(list.Find(ID("Test.Nothing")), nullptr);
  EXPECT_EQ(list.Find(NOID), nullptr);
  // Entries come back in the order they were entered, duplicates included.
  EXPECT_EQ(list.Entries(), (std::vector<Registry*>{&parent, &child, &duplicate}));
  // The child's parent is found through its parent ID. IsKindOf is true for the entry itself and
  // its ancestors, but not for its descendants.
  EXPECT_EQ(child.GetParent(), &parent);
  EXPECT_TRUE(child.IsKindOf(ID("Test.Parent")));
  EXPECT_TRUE(child.IsKindOf(ID("Test.Child")));
  EXPECT_FALSE(parent.IsKindOf(ID("Test.Child")));
}

// A and B each name the other as parent. IsKindOf for an ID in neither must still return false and
// not loop forever.
TEST(Registry, KindQueriesEndOnParentCycles) {
  RegistryList list;
  const ID a("Cycle.A"), b("Cycle.B");
  Registry ra, rb;
  ra._Init(&list, a, TagList{{REG_ParentClassID, static_cast<const void*>(&b)}});
  rb._Init(&list, b, TagList{{REG_ParentClassID, static_cast<const void*>(&a)}});
  EXPECT_FALSE(ra.IsKindOf(ID("Cycle.C")));
  EXPECT_TRUE(ra.IsKindOf(b));
}

// The middle entry is destroyed at the end of the block. Its cleanup function runs once with that
// entry, and the list drops it but keeps first linked, so a later entry follows first directly.
TEST(Registry, DestructionUnlinksAndCleansUp) {
  RegistryList list;
  const ID parent("P");
  const ResColor tile(Color(1, 2, 3, 4), Color(0, 0, 0, 255));
  Registry first;
  first._Init(&list, ID("Keep.First"), TagList());
  const Registry* gone = nullptr;
  g_Cleanups = 0;
  {
    Registry middle;
    EnterFromStack(middle, list, "Gone.Middle", &parent, &tile);
    gone = &middle;
    EXPECT_EQ(list.Count(), 2);
  }
  EXPECT_EQ(g_Cleanups, 1);
  EXPECT_EQ(g_CleanedUp, gone);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Find(ID("Gone.Middle")), nullptr);
  Registry last;
  last._Init(&list, ID("Keep.Last"), TagList());
  EXPECT_EQ(list.Entries(), (std::vector<Registry*>{&first, &last}));
}

TEST(Registry, NewGoesThroughTheFactory) {
  RegistryList list;
  const int64_t blocks = Reuser::LiveBlocks();
  // Three entries: one with a factory, one whose factory allocates more than SizeOf, and one with
  // no factory.
  Registry reg, oversize, noFactory;
  reg._Init(&list, ID("Test.New"), TagList{{REG_Factory, Fn(&MadeFactory)}});
  oversize._Init(&list, ID("Test.Oversize"), TagList{{REG_Factory, Fn(&OversizeFactory)}});
  noFactory._Init(&list, ID("Test.NoFactory"), TagList());

  ScriptVal table;
  table.FindKey("Key") = 12;
  // A correctly sized object prints nothing to stderr, while the oversized one prints a message
  // mentioning SizeOf.
  testing::internal::CaptureStderr();
  Object* made = reg.New(table, TagList());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRegistry(), &reg);
  EXPECT_EQ(static_cast<Made*>(made)->seenTable, 12);
  delete made;

  testing::internal::CaptureStderr();
  Object* big = oversize.New(ScriptVal(), TagList());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("SizeOf"), std::string::npos);
  delete big;

  // New returns null with no factory, with the entry not ready, and when the allocation fails. The
  // final block count shows that each of these paths freed what it took.
  EXPECT_EQ(noFactory.New(ScriptVal(), TagList()), nullptr);
  reg.SetReady(false);
  EXPECT_EQ(reg.New(ScriptVal(), TagList()), nullptr);
  reg.SetReady(true);
  Reuser::FailAfter(0);
  EXPECT_EQ(reg.New(ScriptVal(), TagList()), nullptr);
  Reuser::FailAfter(-1);
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
}

TEST(Registry, HostClassesAndTypeLinks) {
  // The host enters Parameter in the global registry as a parameter type, which is not a menu
  // entry.
  const Registry* parameter = ClassRegistry.Find(Parameter::ClassID);
  ASSERT_NE(parameter, nullptr);
  EXPECT_EQ(parameter->GetKind(), CK_ParameterType);
  EXPECT_FALSE(parameter->IsMenuEntry());

  struct Derived : Parameter {};
  // SetTypeInfo links a type to its base. GetBaseTypeName then returns the base's name, or an
  // empty string for a type that was never linked.
  SetTypeInfo(typeid(Derived), typeid(Parameter));
  EXPECT_EQ(GetBaseTypeName(typeid(Derived)), "Dovado::Parameter");
  EXPECT_EQ(GetBaseTypeName(typeid(Made)), "");

  const ScriptInfo info(1, "Some.ID", "", "");
  EXPECT_STREQ(info.GetIDText(), "Some.ID");
  EXPECT_EQ(info.GetVersion(), 1);
}

// ---- the plug-in loader, with a module built only for this test ----

std::string ProbePath() {
  // The probe module is looked up in the directory named by TALVIX_BIN, or in the current
  // directory if that is unset.
  const char* bin = std::getenv("TALVIX_BIN");
  return std::string(bin ? bin : ".") + "/RegistryProbe.plugin";
}

// What the unload hook saw: how often it ran, how many entries the module still had, whether
// Probe.Value was still registered. It also carries one object to delete while the module is
// loaded.
struct HookRecord {
  int calls = 0;
  size_t entries = 0;
  bool valueStillListed = false;
  Object* toDelete = nullptr;
};

void RecordUnload(const PluginModule& module, void* context) {
  auto* record = static_cast<HookRecord*>(context);
  ++record->calls;
  record->entries = module.Entries.size();
  record->valueStillListed = ClassRegistry.Find(ID("Probe.Value")) != nullptr;
  delete record->toDelete;  // objects of the module go while its code is loaded
  record->toDelete = nullptr;
}

bool HasProblem(const PluginModule& module, const char* fragment) {
  for (const std::string& p : module.Problems)
    if (p.find(fragment) != std::string::npos) return true;
  return false;
}

// The probe registers five entries. Three of them fail checks and are reported as problems while
// still being counted: an orphan whose parent is missing, one without a factory, and one whose
// RegInit fails.
TEST(PluginLoader, LoadsChecksAndUnloads) {
  const int64_t blocks = Reuser::LiveBlocks();
  const int before = ClassRegistry.Count();
  std::string error;
  PluginModule* module = LoadPlugin(ProbePath().c_str(), &error);
  ASSERT_NE(module, nullptr) << error;
  ASSERT_EQ(module->Entries.size(), 5u);
  EXPECT_EQ(ClassRegistry.Count(), before + 5);

  Registry* value = ClassRegistry.Find(ID("Probe.Value"));
  Registry* base = ClassRegistry.Find(ID("Probe.Base"));
  ASSERT_TRUE(value && base);
  // RegInit ran after every static of the module was constructed, so both passed.
  EXPECT_TRUE(value->IsReady());
  EXPECT_TRUE(base->IsReady());
  EXPECT_EQ(base->GetParentID(), ID("Probe.Value"));
  EXPECT_EQ(value->GetModule(), module->Handle);
  EXPECT_TRUE(value->IsKindOf(Parameter::ClassID));
  EXPECT_EQ(module->Problems.size(), 3u);
  EXPECT_TRUE(HasProblem(*module, "\"Probe.Orphan\": parent \"Probe.Nowhere\" is not registered"));
  EXPECT_TRUE(HasProblem(*module, "\"Probe.NoFactory\": has no factory"));
  EXPECT_TRUE(HasProblem(*module, "\"Probe.InitFails\": RegInit failed"));
  // An entry that failed its checks is not ready, so New on it returns null.
  EXPECT_FALSE(ClassRegistry.Find(ID("Probe.Orphan"))->IsReady());
  EXPECT_EQ(ClassRegistry.Find(ID("Probe.Orphan"))->New(ScriptVal(), TagList()), nullptr);

  // Loading the same path again while it is loaded is refused with an error.
  EXPECT_EQ(LoadPlugin(ProbePath().c_str(), &error), nullptr);
  EXPECT_NE(error.find("loaded already"), std::string::npos) << error;

  HookRecord record;
  record.toDelete = value->New(ScriptVal(), TagList());
  ASSERT_NE(record.toDelete, nullptr);
  EXPECT_EQ(record.toDelete->GetClassID(), ID("Probe.Value"));
  // The hook runs during unload before the entries are removed. It sees all five entries and
  // Probe.Value still listed, and deletes the object made from the module.
  AddUnloadHook(&RecordUnload, &record);
  UnloadPlugin(module);
  RemoveUnloadHook(&RecordUnload, &record);
  EXPECT_EQ(record.calls, 1);
  EXPECT_EQ(record.entries, 5u);
  EXPECT_TRUE(record.valueStillListed);
  EXPECT_EQ(ClassRegistry.Find(ID("Probe.Value")), nullptr);
  EXPECT_EQ(ClassRegistry.Count(), before);
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);

  // A second load starts from scratch.
  module = LoadPlugin(ProbePath().c_str(), &error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_EQ(module->Entries.size(), 5u);
  UnloadPlugin(module);
  EXPECT_EQ(ClassRegistry.Count(), before);
}

TEST(PluginLoader, ReportsModulesThatCannotBeOpened) {
  std::string error;
  EXPECT_EQ(LoadPlugin("/no/such/dir/Missing.plugin", &error), nullptr);
  EXPECT_NE(error.find("Missing.plugin"), std::string::npos) << error;
  EXPECT_EQ(LoadPlugin(nullptr, &error), nullptr);
  EXPECT_FALSE(error.empty());
  // Null is also handed to UnloadPlugin, and the test only requires that the call returns.
  UnloadPlugin(nullptr);
}

}  // namespace
