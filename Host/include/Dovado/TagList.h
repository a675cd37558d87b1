#pragma once
// Tag lists: pairs of 64-bit words (tag, value) ended by (0, 0).
// The top nibble of a tag gives the kind of its value: 1 integer, 2 double (IEEE bits in the word),
// 3 text (pointer to zero-terminated text), 6 pointer, 8 ID (pointer to the ID's text).
// Tags with bit 0x08000000 may repeat (0x18..., 0x38..., 0x68..., 0x88...).
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <list>
#include <string>
#include <vector>

#include "ID.h"
#include "Numbers.h"

namespace Dovado {

enum TagKind : int {
  TAGKIND_Int = 1,
  TAGKIND_Double = 2,
  TAGKIND_Text = 3,
  TAGKIND_Pointer = 6,
  TAGKIND_ID = 8,
};

constexpr uint32_t TAG_Repeatable = 0x08000000u;

constexpr int TagKindOf(uint32_t tag) { return int(tag >> 28); }
constexpr bool TagRepeats(uint32_t tag) { return (tag & TAG_Repeatable) != 0; }

// A value word already encoded, as raw arrays hold it; builders store it unchanged.
struct TagWord {
  uint64_t Bits;
  constexpr operator uint64_t() const { return Bits; }
};

// The word that carries a double in a tag list.
inline TagWord TagDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return TagWord{bits};
}
inline double TagToDouble(uint64_t word) {
  double value;
  std::memcpy(&value, &word, sizeof value);
  return value;
}
inline uint64_t TagPtr(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }
inline uint64_t TagText(const char* text) { return TagPtr(text); }
inline uint64_t TagID(const ID& id) { return TagPtr(id.Text()); }

// Integer and double values are encoded by the tag's kind, so {IMG_XScale, 1} carries 1.0 and
// {IMG_Width, 640.0} carries 640: a plain integer in a double tag would read as a denormal.
constexpr bool TagWantsDouble(uint32_t tag) { return TagKindOf(tag) == TAGKIND_Double; }
inline int64_t TagDoubleToInt(double value) { return SaturatedInt<int64_t>(value); }
inline uint64_t TagEncodeInt(uint32_t tag, int64_t value) {
  return TagWantsDouble(tag) ? TagDouble(double(value)) : uint64_t(value);
}
inline uint64_t TagEncodeUnsigned(uint32_t tag, uint64_t value) {
  return TagWantsDouble(tag) ? TagDouble(double(value)) : value;
}
inline uint64_t TagEncodeDouble(uint32_t tag, double value) {
  return TagKindOf(tag) == TAGKIND_Int ? uint64_t(TagDoubleToInt(value)) : TagDouble(value);
}

// One pair. The constructors encode the value by its C++ type and the tag's kind.
struct TagItem {
  uint64_t Tag = 0;
  uint64_t Value = 0;
  TagItem() = default;
  TagItem(uint32_t tag, int value) : Tag(tag), Value(TagEncodeInt(tag, value)) {}
  TagItem(uint32_t tag, long value) : Tag(tag), Value(TagEncodeInt(tag, value)) {}
  TagItem(uint32_t tag, long long value) : Tag(tag), Value(TagEncodeInt(tag, int64_t(value))) {}
  TagItem(uint32_t tag, unsigned value) : Tag(tag), Value(TagEncodeUnsigned(tag, value)) {}
  TagItem(uint32_t tag, unsigned long value) : Tag(tag), Value(TagEncodeUnsigned(tag, value)) {}
  TagItem(uint32_t tag, unsigned long long value) : Tag(tag), Value(TagEncodeUnsigned(tag, value)) {}
  TagItem(uint32_t tag, bool value) : Tag(tag), Value(TagEncodeInt(tag, value ? 1 : 0)) {}
  TagItem(uint32_t tag, double value) : Tag(tag), Value(TagEncodeDouble(tag, value)) {}
  TagItem(uint32_t tag, const char* text) : Tag(tag), Value(TagText(text)) {}
  TagItem(uint32_t tag, const ID& id) : Tag(tag), Value(TagID(id)) {}
  TagItem(uint32_t tag, const void* p) : Tag(tag), Value(TagPtr(p)) {}
  TagItem(uint32_t tag, TagWord word) : Tag(tag), Value(word.Bits) {}
  // A word already encoded (as read from another list or a raw array).
  static TagItem Raw(uint64_t tag, uint64_t value) {
    TagItem item;
    item.Tag = tag;
    item.Value = value;
    return item;
  }
};

class TagList {
 public:
  TagList() = default;
  // Over a raw array of pairs ended by (0, 0). With copy false only the pointer is kept, and the
  // array must outlive the list; with copy true the pairs are copied (texts are not).
  TagList(const uint64_t* pairs, bool copy);
  TagList(std::initializer_list<TagItem> items);
  // Copies flatten the chain and own their pairs and their texts: texts (kind 3) are copied
  // into the list, ID texts (kind 8) are interned.
  TagList(const TagList& other);
  TagList& operator=(const TagList& other);
  TagList(TagList&& other) noexcept;
  TagList& operator=(TagList&& other) noexcept;
  ~TagList() = default;

  // Appending. A list over a borrowed array is copied first. A list that owns its texts (a copy)
  // copies added texts too; otherwise texts are kept by pointer, as in raw arrays. A tag that may
  // not repeat replaces its earlier value; a repeatable tag (bit 0x08000000) is appended.
  // Pairs with tag 0 are ignored: 0 only ends raw arrays.
  TagList& Add(const TagItem& item);
  TagList& Add(uint32_t tag, int value) { return Add(TagItem(tag, value)); }
  TagList& Add(uint32_t tag, long value) { return Add(TagItem(tag, value)); }
  TagList& Add(uint32_t tag, long long value) { return Add(TagItem(tag, value)); }
  TagList& Add(uint32_t tag, unsigned value) { return Add(TagItem(tag, value)); }
  TagList& Add(uint32_t tag, unsigned long value) { return Add(TagItem(tag, value)); }
  TagList& Add(uint32_t tag, unsigned long long value) { return Add(TagItem(tag, value)); }
  TagList& Add(uint32_t tag, bool value) { return Add(TagItem(tag, value)); }
  TagList& Add(uint32_t tag, double value) { return Add(TagItem(tag, value)); }
  TagList& Add(uint32_t tag, const char* text) { return Add(TagItem(tag, text)); }
  TagList& Add(uint32_t tag, const ID& id) { return Add(TagItem(tag, id)); }
  TagList& Add(uint32_t tag, const void* p) { return Add(TagItem(tag, p)); }
  TagList& Add(uint32_t tag, TagWord word) { return Add(TagItem(tag, word)); }
  // Replaces the first pair of the tag (or appends it).
  TagList& Set(const TagItem& item);
  // Removes every pair of the tag from this list's own pairs.
  TagList& Remove(uint32_t tag);

  // Searches continue in the chained list when this one lacks the tag. The chain is not owned.
  void Chain(const TagList* next) { m_Next = next; }
  const TagList* GetChain() const { return m_Next; }

  bool Find(uint32_t tag, uint64_t* value = nullptr) const;
  bool Has(uint32_t tag) const { return Find(tag, nullptr); }
  // Raw word, or def.
  uint64_t Get(uint32_t tag, uint64_t def = 0) const;
  // Typed reads decode by the tag's kind: an integer tag read as double converts, and so does a
  // double tag read as integer (truncated toward zero). Texts, pointers and IDs that are stored
  // as null read as def.
  int64_t GetInt(uint32_t tag, int64_t def = 0) const;
  double GetDouble(uint32_t tag, double def = 0.0) const;
  const char* GetText(uint32_t tag, const char* def = nullptr) const;
  void* GetPtr(uint32_t tag, void* def = nullptr) const;
  ID GetID(uint32_t tag, const ID& def = NOID) const;
  // Every value of a (repeatable) tag, in order, this list first then the chain.
  std::vector<uint64_t> GetAll(uint32_t tag) const;

  // This list's own pairs (not the chain), without the end pair.
  int Count() const;
  TagItem At(int index) const;
  // Every pair of this list and its chain, in search order.
  std::vector<TagItem> Flatten() const;

 private:
  void MakeOwned();
  uint64_t OwnText(uint32_t tag, uint64_t value);

  const uint64_t* m_Borrowed = nullptr;  // raw array kept by pointer (copy == false)
  std::vector<TagItem> m_Items;           // own pairs
  // Texts owned by copies. A list keeps its strings in place when it grows or moves, so the
  // pointers in the pairs stay valid, and moving it allocates nothing (a move must not throw).
  std::list<std::string> m_Texts;
  bool m_OwnsTexts = false;
  const TagList* m_Next = nullptr;
};

}  // namespace Dovado
