// Operators: the panel model (pages, groups, nests, inputs, outputs) and the base callbacks.
#include "Dovado/Operator.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Dovado/Document.h"
#include "Dovado/Journal.h"
#include "HostEntry.h"

namespace Dovado {

ID Operator::ClassID{"Operator"};

namespace {

// Operator is entered with no parent class, as the root of the operator classes.
const bool s_Entered = [] {
  static Registry reg;
  return EnterHostClass(reg, {&Operator::ClassID, nullptr, CK_OperatorBase, "Operator", nullptr, nullptr, nullptr, nullptr});
}();

// "#n" addresses the link whose main number is n.
int MainNumberOf(const char* text) {
  // A result of 0 means "not a main-number address", so FindInput and FindOutput search by ID and
  // name instead.
  if (!text || text[0] != '#' || !text[1]) return 0;
  char* end = nullptr;
  // "#12" gives 12, while "#12a", "#0" and "#-3" give 0 and are looked up literally.
  const long n = std::strtol(text + 1, &end, 10);
  return (*end == '\0' && n > 0) ? int(n) : 0;
}

template <class L>
L* FindLink(const std::vector<L*>& links, const char* idOrName) {
  if (!idOrName) return nullptr;
  // Every ID is compared before any name, so an ID match wins even over an earlier link whose
  // display name is the same text.
  for (L* link : links)
    if (std::strcmp(link->GetID().Text(), idOrName) == 0) return link;
  for (L* link : links)
    if (std::strcmp(link->GetName(), idOrName) == 0) return link;
  return nullptr;
}

template <class L>
bool HasID(const std::vector<L*>& links, const char* id) {
  for (L* link : links)
    if (std::strcmp(link->GetID().Text(), id) == 0) return true;
  return false;
}

template <class L>
L* FindMain(const std::vector<L*>& links, int number) {
  // Numbers of 0 or less never match, so they find nothing even though links with no main number
  // may report 0.
  for (L* link : links)
    if (number > 0 && link->GetMainNumber() == number) return link;
  return nullptr;
}

}  // namespace

// The document comes from the OBJ_Document tag of the creation tags.
Operator::Operator(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : Object(reg, table, tags), m_Doc(static_cast<DovadoDoc*>(tags.GetPtr(OBJ_Document))) {
}

Operator::~Operator() = default;

bool Operator::CheckRequest(Request*) { return true; }
bool Operator::OnConnect(Link*, Link*, TagList*) { return true; }
void Operator::OnConnected(Link*, Link*, TagList*) {}
bool Operator::OnStartRender(RenderMessage*, TagList*) { return true; }
void Operator::Process(Request*) {}
void Operator::PreCalcProcess(Request*) {}
// The base only journals the change, and Journal::Record drops it while the journal is off.
void Operator::NotifyChanged(Input* input, Parameter*, double, TagList* tags) {
  JournalEntry entry(JournalEntry::NotifyChanged);
  entry.Object = input;
  entry.Value = tags;
  Journal::Record(entry);
}
bool Operator::HandleEvent(const ID&, void*, TagList&) { return false; }
void Operator::StartRequest(Request*) {}
bool Operator::PrepareProcess(Request*) { return true; }

// One animated or connected input limits validity to the request's own time; with none, or with no
// request, the default TimeExtent is returned.
TimeExtent Operator::GetValid(Request* req, TagList*) {
  if (!req) return TimeExtent();
  for (const Input* input : m_InputList)
    if (input->IsAnimated() || input->GetConnected())
      return TimeExtent(req->GetTime(), req->GetTime(), TIME_UNDEFINED);
  return TimeExtent();
}

// Inputs and outputs are checked separately, so an input and an output may share an ID. If "Blend"
// is taken, "Blend2" is tried, then "Blend3", until a free one turns up.
std::string Operator::UniqueID(const ID& id, bool input) const {
  const std::string base = id.Text();
  auto taken = [&](const std::string& candidate) {
    return input ? HasID(m_InputList, candidate.c_str()) : HasID(m_OutputList, candidate.c_str());
  };
  if (!taken(base)) return base;
  for (int n = 2;; ++n) {
    const std::string candidate = base + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
}

void Operator::PlaceInput(Input* input) {
  // The first input placed before any page exists opens a "Controls" page and makes it current.
  if (m_CurrentPage < 0) AddControlPageTagList("Controls", TagList());
  // The link goes onto the current page, inside the innermost open group (an index into m_Groups,
  // or -1) and the innermost open nest (or null).
  input->Place(m_CurrentPage, m_GroupStack.empty() ? -1 : m_GroupStack.back(),
               m_NestStack.empty() ? nullptr : m_NestStack.back());
}

Input* Operator::AddInputTagList(const char* name, const ID& id, const TagList& tags) {
  // With a null ID the name serves as the ID.
  const ID given = id.IsNull() ? ID(name) : id;
  // The call is journaled before it is checked, so rejected calls still show up in the journal.
  Journal::RecordTags(JournalEntry::AddInput, this, tags, name, given.Text());
  if (given.IsNull()) return nullptr;
  const std::string unique = UniqueID(given, true);
  // Owned from the moment it is made: a list that cannot grow must not lose it.
  auto made = std::make_unique<Input>(this, name ? name : unique.c_str(), ID(unique.c_str()), tags);
  m_Inputs.push_back(std::move(made));
  Input* input = m_Inputs.back().get();
  PlaceInput(input);
  // m_Inputs owns the inputs, and m_InputList holds the same pointers in creation order for
  // lookups and UniqueID.
  m_InputList.push_back(input);
  return input;
}

Output* Operator::AddOutputTagList(const char* name, const ID& id, const TagList& tags) {
  const ID given = id.IsNull() ? ID(name) : id;
  Journal::RecordTags(JournalEntry::AddOutput, this, tags, name, given.Text());
  if (given.IsNull()) return nullptr;
  const std::string unique = UniqueID(given, false);
  auto made = std::make_unique<Output>(this, name ? name : unique.c_str(), ID(unique.c_str()), tags);
  m_Outputs.push_back(std::move(made));
  m_OutputList.push_back(m_Outputs.back().get());
  return m_OutputList.back();
}

// A name that already exists makes that page current again, and the tags of the repeated call are
// kept only in the journal. A null or empty name returns false and leaves the current page as it
// was.
bool Operator::AddControlPageTagList(const char* name, const TagList& tags) {
  Journal::RecordTags(JournalEntry::AddPage, this, tags, name);
  if (!name || !*name) return false;
  for (size_t i = 0; i < m_Pages.size(); ++i)
    if (m_Pages[i].Name == name) {
      m_CurrentPage = int(i);
      return true;
    }
  m_Pages.push_back(ControlPage{name, tags});
  m_CurrentPage = int(m_Pages.size()) - 1;
  return true;
}

// The nest is an input made with an extra true argument.
Input* Operator::BeginControlNest(const ID& name, const ID& id, bool) {
  const ID given = id.IsNull() ? name : id;
  Journal::RecordTags(JournalEntry::BeginNest, this, TagList(), name.Text(), given.Text());
  if (given.IsNull()) return nullptr;
  const std::string unique = UniqueID(given, true);
  auto made = std::make_unique<Input>(this, name.Text(), ID(unique.c_str()), TagList(), true);
  m_Inputs.push_back(std::move(made));
  Input* nest = m_Inputs.back().get();
  // The nest is placed before it is pushed, so it lands in the enclosing nest, and inputs added
  // later land inside it until EndControlNest.
  PlaceInput(nest);
  m_InputList.push_back(nest);
  m_NestStack.push_back(nest);
  return nest;
}

void Operator::EndControlNest() {
  // An unmatched End call is ignored.
  if (!m_NestStack.empty()) m_NestStack.pop_back();
}

void Operator::BeginGroup(const char* name, const ID& id, bool expanded, bool) {
  ControlGroup group;
  group.Name = name ? name : "";
  group.GroupID = ID(id.Text(), true);
  group.Expanded = expanded;
  m_Groups.push_back(group);
  // Groups are never removed, and the stack holds indexes into m_Groups, so the indexes stay
  // valid.
  m_GroupStack.push_back(int(m_Groups.size()) - 1);
}

void Operator::EndGroupTagList(const TagList& tags) {
  if (m_GroupStack.empty()) return;
  // A group's tags arrive only when it closes, and an End with no open group is ignored.
  m_Groups[size_t(m_GroupStack.back())].Tags = tags;
  m_GroupStack.pop_back();
}

Input* Operator::FindInput(const char* idOrName) const {
  const int main = MainNumberOf(idOrName);
  // "#2" searches main numbers only; any other text searches IDs first, then names.
  return main ? FindMain(m_InputList, main) : FindLink(m_InputList, idOrName);
}

Output* Operator::FindOutput(const char* idOrName) const {
  const int main = MainNumberOf(idOrName);
  return main ? FindMain(m_OutputList, main) : FindLink(m_OutputList, idOrName);
}

Input* Operator::FindMainInput(int number) const { return FindMain(m_InputList, number); }
Output* Operator::FindMainOutput(int number) const { return FindMain(m_OutputList, number); }

// Registration fails only for a null registry; an entry whose RegInit fails is not made ready.
bool Operator::RegInit(Registry* reg) { return reg != nullptr; }
void Operator::RegCleanup(Registry*) {}

}  // namespace Dovado
