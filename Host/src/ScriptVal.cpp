// Script values and their tables. Tables are vectors of (key, value) in insertion order, so that
// the order survives a write and a read. Keys are texts or integers; past kIndexFrom entries a
// table also keeps a hash index of them, so that building or reading a table of n entries takes
// time in proportion to n (a `param` table may have tens of thousands).
#include "Dovado/ScriptVal.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace Dovado {

namespace {
constexpr size_t kIndexFrom = 8;
}  // namespace

struct ScriptVal::TableData {
  std::vector<std::pair<ScriptVal, ScriptVal>> Entries;
  bool Indexed = false;
  std::unordered_map<std::string, size_t> Texts;  // key -> position in Entries
  std::unordered_map<int64_t, size_t> Integers;

  void Note(const ScriptVal& key, size_t position) {
    if (key.IsText())
      Texts.emplace(key.m_Text, position);
    else if (key.m_Kind == Integer)
      Integers.emplace(key.m_Int, position);
  }
  void Append(ScriptVal key, ScriptVal value) {
    Entries.emplace_back(std::move(key), std::move(value));
    if (Indexed) {
      Note(Entries.back().first, Entries.size() - 1);
    } else if (Entries.size() > kIndexFrom) {
      Indexed = true;
      for (size_t i = 0; i < Entries.size(); ++i) Note(Entries[i].first, i);
    }
  }
};

void ScriptVal::TableDataDelete::operator()(TableData* table) const { delete table; }

ScriptVal::ScriptVal(const ScriptVal& other)
    : m_Kind(other.m_Kind), m_Number(other.m_Number), m_Int(other.m_Int), m_Text(other.m_Text) {
  if (!other.m_Table) return;
  m_Table.reset(new TableData);
  m_Table->Entries.reserve(other.m_Table->Entries.size());
  for (const auto& entry : other.m_Table->Entries) m_Table->Append(entry.first, entry.second);
}

ScriptVal& ScriptVal::operator=(const ScriptVal& other) {
  if (this != &other) {
    ScriptVal copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ScriptVal ScriptVal::NewTable() {
  ScriptVal table;
  table.m_Kind = Table;
  table.m_Table.reset(new TableData);
  return table;
}

const ScriptVal& ScriptVal::NilValue() {
  static const ScriptVal nil;
  return nil;
}

double ScriptVal::GetNumber(double def) const {
  if (m_Kind == Number) return m_Number;
  if (m_Kind == Integer) return double(m_Int);
  return def;
}

int64_t ScriptVal::GetInt(int64_t def) const {
  if (m_Kind == Integer) return m_Int;
  if (m_Kind != Number) return def;
  // Out-of-range and NaN numbers have no integer; converting them would be undefined.
  if (!(std::fabs(m_Number) < 9.2233720368547758e18)) return def;
  return int64_t(m_Number);
}

bool ScriptVal::GetBool(bool def) const { return m_Kind == Bool ? m_Int != 0 : def; }

const char* ScriptVal::GetText(const char* def) const { return m_Kind == Text ? m_Text.c_str() : def; }

bool ScriptVal::KeyEquals(const ScriptVal& a, const ScriptVal& b) const {
  if (a.IsNumber() && b.IsNumber()) {
    if (a.m_Kind == Integer && b.m_Kind == Integer) return a.m_Int == b.m_Int;
    return a.GetNumber() == b.GetNumber();
  }
  if (a.m_Kind != b.m_Kind) return false;
  if (a.m_Kind == Text) return a.m_Text == b.m_Text;
  if (a.m_Kind == Bool) return a.m_Int == b.m_Int;
  return false;  // nil and tables are never keys
}

const ScriptVal* ScriptVal::Lookup(const ScriptVal& key) const {
  if (!m_Table) return nullptr;
  const auto& entries = m_Table->Entries;
  // Lists are filled 1..n in order, so index i usually sits at position i - 1.
  if (key.m_Kind == Integer && key.m_Int >= 1 && uint64_t(key.m_Int) <= entries.size()) {
    const auto& guess = entries[size_t(key.m_Int - 1)];
    if (KeyEquals(guess.first, key)) return &guess.second;
  }
  if (m_Table->Indexed && (key.m_Kind == Text || key.m_Kind == Integer)) {
    if (key.m_Kind == Text) {
      const auto found = m_Table->Texts.find(key.m_Text);
      return found == m_Table->Texts.end() ? nullptr : &entries[found->second].second;
    }
    const auto found = m_Table->Integers.find(key.m_Int);
    return found == m_Table->Integers.end() ? nullptr : &entries[found->second].second;
  }
  for (const auto& entry : entries)
    if (KeyEquals(entry.first, key)) return &entry.second;
  return nullptr;
}

ScriptVal* ScriptVal::Lookup(const ScriptVal& key) {
  return const_cast<ScriptVal*>(static_cast<const ScriptVal*>(this)->Lookup(key));
}

// Writing a key into a value that is not a table makes it an (empty) table first.
static void MakeTable(ScriptVal& value) {
  if (!value.IsTable()) value = ScriptVal::NewTable();
}

ScriptVal& ScriptVal::FindKey(const char* key) {
  MakeTable(*this);
  ScriptVal k(key ? key : "");
  if (ScriptVal* found = Lookup(k)) return *found;
  return Insert(std::move(k));
}

ScriptVal& ScriptVal::FindKey(int64_t index) {
  MakeTable(*this);
  ScriptVal k(index);
  if (ScriptVal* found = Lookup(k)) return *found;
  return Insert(std::move(k));
}

ScriptVal& ScriptVal::Insert(ScriptVal key) {
  m_Table->Append(std::move(key), ScriptVal());
  return m_Table->Entries.back().second;
}

const ScriptVal& ScriptVal::FindKey(const char* key) const {
  const ScriptVal* found = Lookup(ScriptVal(key ? key : ""));
  return found ? *found : NilValue();
}

const ScriptVal& ScriptVal::FindKey(int64_t index) const {
  const ScriptVal* found = Lookup(ScriptVal(index));
  return found ? *found : NilValue();
}

bool ScriptVal::HasKey(const char* key) const { return Lookup(ScriptVal(key ? key : "")) != nullptr; }

bool ScriptVal::HasKey(int64_t index) const { return Lookup(ScriptVal(index)) != nullptr; }

int ScriptVal::Count() const { return m_Table ? int(m_Table->Entries.size()) : 0; }

int ScriptVal::Size() const {
  int n = 0;
  while (n < Count()) {
    const ScriptVal* value = Lookup(ScriptVal(int64_t(n) + 1));
    if (!value || value->IsNil()) break;
    ++n;
  }
  return n;
}

const ScriptVal& ScriptVal::KeyAt(int i) const {
  if (i < 0 || i >= Count()) return NilValue();
  return m_Table->Entries[size_t(i)].first;
}

const ScriptVal& ScriptVal::ValueAt(int i) const {
  if (i < 0 || i >= Count()) return NilValue();
  return m_Table->Entries[size_t(i)].second;
}

ScriptVal& ScriptVal::ValueAt(int i) {
  if (i < 0 || i >= Count()) {
    // No slot to write: a throw-away value, so a stray index cannot corrupt the table.
    thread_local ScriptVal scratch;
    scratch = ScriptVal();
    return scratch;
  }
  return m_Table->Entries[size_t(i)].second;
}

bool ScriptVal::operator==(const ScriptVal& other) const {
  if (m_Kind != other.m_Kind) return false;
  switch (m_Kind) {
    case Nil: return true;
    case Bool:
    case Integer: return m_Int == other.m_Int;
    case Number: return m_Number == other.m_Number;
    case Text: return m_Text == other.m_Text;
    case Table: break;
  }
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (KeyAt(i) != other.KeyAt(i) || ValueAt(i) != other.ValueAt(i)) return false;
  return true;
}

}  // namespace Dovado
