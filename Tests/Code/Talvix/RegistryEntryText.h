#pragma once
// Registry entries as readable text, one line a (tag, value) pair in entry order, so that a test
// can compare a whole entry with what the host must see and a mismatch shows the pair at fault.
// Pointers are shown by what they point at: host functions by name, parents by their ID, script
// info by its version and ID, tile colours by their two colours.
#include <Dovado/Operator3D.h>
#include <Dovado/Object.h>
#include <Dovado/Operator.h>
#include <Dovado/Registry.h>
#include <Dovado/Types.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace RegistryText {

inline std::string Hex(uint64_t tag) {
  char text[16];
  std::snprintf(text, sizeof text, "%08llx", static_cast<unsigned long long>(tag));
  return text;
}

inline std::string FunctionName(uint64_t word) {
  const auto is = [word](auto* fn) { return word == uint64_t(reinterpret_cast<uintptr_t>(fn)); };
  if (is(&Dovado::Operator::RegInit)) return "Operator::RegInit";
  if (is(&Dovado::Operator::RegCleanup)) return "Operator::RegCleanup";
  if (is(&Dovado::Object::RegInit)) return "Object::RegInit";
  if (is(&Dovado::Object::RegCleanup)) return "Object::RegCleanup";
  if (is(&Dovado::SurfaceInputs3D::RegInit)) return "SurfaceInputs3D::RegInit";
  if (is(&Dovado::SurfaceInputs3D::RegCleanup)) return "SurfaceInputs3D::RegCleanup";
  return word ? "function" : "null";
}

inline std::string Colour(const Dovado::Color& c) {
  return std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + "," + std::to_string(c.A);
}

inline std::string Pointer(uint32_t tag, uint64_t word) {
  const void* p = reinterpret_cast<const void*>(uintptr_t(word));
  if (!p) return "null";
  switch (tag) {
    case 0x60000010: return "parent " + std::string(static_cast<const Dovado::ID*>(p)->Text());
    case 0x60000005: {
      const auto* info = static_cast<const Dovado::ScriptInfo*>(p);
      return "script " + std::to_string(info->GetVersion()) + " " + info->GetIDText();
    }
    case 0x6000000D: {
      const auto* colour = static_cast<const Dovado::ResColor*>(p);
      return "tile " + Colour(colour->First) + " / " + Colour(colour->Second);
    }
    default: return FunctionName(word);
  }
}

inline std::string Pair(const Dovado::TagItem& item) {
  const auto tag = uint32_t(item.Tag);
  const std::string head = Hex(tag) + " ";
  switch (Dovado::TagKindOf(tag)) {
    case Dovado::TAGKIND_Text:
    case Dovado::TAGKIND_ID: return head + "\"" + reinterpret_cast<const char*>(uintptr_t(item.Value)) + "\"";
    case Dovado::TAGKIND_Pointer: return head + Pointer(tag, item.Value);
    default: return head + std::to_string(int64_t(item.Value));
  }
}

inline std::vector<std::string> Pairs(const Dovado::Registry& entry) {
  std::vector<std::string> pairs;
  const Dovado::TagList& tags = entry.GetTags();
  for (int i = 0; i < tags.Count(); ++i) pairs.push_back(Pair(tags.At(i)));
  return pairs;
}

// Builders of the expected lines.
inline std::string IntPair(uint32_t tag, int64_t value) { return Hex(tag) + " " + std::to_string(value); }
inline std::string TextPair(uint32_t tag, const std::string& text) { return Hex(tag) + " \"" + text + "\""; }
inline std::string PtrPair(uint32_t tag, const std::string& what) { return Hex(tag) + " " + what; }

// Whether an entry's pairs, as Pairs writes them, hold this one.
inline bool Has(const std::vector<std::string>& pairs, const std::string& pair) {
  return std::find(pairs.begin(), pairs.end(), pair) != pairs.end();
}

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace RegistryText
