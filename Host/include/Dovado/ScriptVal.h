#pragma once
// Script values: nil, bool, number, integer, text or table. Tables keep their keys in insertion
// order, so a table written by Save reads back in the same order; finding a key takes the same
// time however large the table is.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Dovado {

class ScriptVal {
 public:
  enum Kind { Nil, Bool, Number, Integer, Text, Table };

  ScriptVal() = default;
  ScriptVal(bool b) : m_Kind(Bool), m_Int(b ? 1 : 0) {}
  ScriptVal(double d) : m_Kind(Number), m_Number(d) {}
  ScriptVal(int i) : m_Kind(Integer), m_Int(i) {}
  ScriptVal(unsigned i) : m_Kind(Integer), m_Int(i) {}
  ScriptVal(int64_t i) : m_Kind(Integer), m_Int(i) {}
  ScriptVal(const char* text) : m_Kind(text ? Text : Nil), m_Text(text ? text : "") {}
  ScriptVal(std::string text) : m_Kind(Text), m_Text(std::move(text)) {}
  ScriptVal(const ScriptVal& other);
  ScriptVal& operator=(const ScriptVal& other);
  ScriptVal(ScriptVal&&) noexcept = default;
  ScriptVal& operator=(ScriptVal&&) noexcept = default;
  ~ScriptVal() = default;

  static ScriptVal NewTable();
  static const ScriptVal& NilValue();

  Kind GetKind() const { return m_Kind; }
  bool IsNil() const { return m_Kind == Nil; }
  bool IsTable() const { return m_Kind == Table; }
  bool IsNumber() const { return m_Kind == Number || m_Kind == Integer; }
  bool IsText() const { return m_Kind == Text; }
  bool IsBool() const { return m_Kind == Bool; }

  // Values with defaults for other kinds. Numbers and integers convert into each other.
  double GetNumber(double def = 0.0) const;
  int64_t GetInt(int64_t def = 0) const;
  bool GetBool(bool def = false) const;
  const char* GetText(const char* def = "") const;

  // Table access. The non-const forms make this value a table when it is nil and create the
  // slot when it is missing; the const forms return a shared nil for a missing key.
  ScriptVal& FindKey(const char* key);
  ScriptVal& FindKey(int64_t index);
  const ScriptVal& FindKey(const char* key) const;
  const ScriptVal& FindKey(int64_t index) const;
  bool HasKey(const char* key) const;
  bool HasKey(int64_t index) const;
  // Number of entries; Size of a list is its highest consecutive index from 1.
  int Count() const;
  int Size() const;
  // Entry by position, in insertion order.
  const ScriptVal& KeyAt(int i) const;
  const ScriptVal& ValueAt(int i) const;
  ScriptVal& ValueAt(int i);

  bool operator==(const ScriptVal& other) const;
  bool operator!=(const ScriptVal& other) const { return !(*this == other); }

 private:
  // The entries in insertion order and, once there are more than a few, an index of their keys.
  struct TableData;
  struct TableDataDelete {
    void operator()(TableData* table) const;
  };
  ScriptVal* Lookup(const ScriptVal& key);
  const ScriptVal* Lookup(const ScriptVal& key) const;
  ScriptVal& Insert(ScriptVal key);
  bool KeyEquals(const ScriptVal& a, const ScriptVal& b) const;

  Kind m_Kind = Nil;
  double m_Number = 0.0;
  int64_t m_Int = 0;
  std::string m_Text;
  std::unique_ptr<TableData, TableDataDelete> m_Table;
};

// Text form of a value, as brace literals: { Version = 1, Type = "Morph", List = { 1, 2 } }.
std::string ScriptValToText(const ScriptVal& value);
// Parses the text form; on failure returns false and describes the place (line, column) in error.
bool ScriptValFromText(const char* text, ScriptVal& value, std::string* error);

}  // namespace Dovado
