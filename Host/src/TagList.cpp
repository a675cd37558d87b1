// Tag lists. A list either borrows a raw array (what registry entries and plug-ins hand over for
// the length of one call) or owns its pairs; copies also own their texts, so a list may be kept
// after the caller's strings are gone.
#include "Dovado/TagList.h"

#include <algorithm>
#include <utility>

namespace Dovado {

// When borrowing, the array must stay alive and zero-terminated for as long as the list is used.
// When copying, the pairs are copied up to the first zero tag, but text values still point at the
// caller's strings.
TagList::TagList(const uint64_t* pairs, bool copy) {
  if (!copy) {
    m_Borrowed = pairs;  // null stays an empty list
    return;
  }
  // A null array gives an empty list.
  for (const uint64_t* p = pairs; p && p[0] != 0; p += 2) m_Items.push_back(TagItem::Raw(p[0], p[1]));
}

// Each item goes through Add, so a non-repeating tag given twice leaves one item holding the later
// value.
TagList::TagList(std::initializer_list<TagItem> items) {
  for (const TagItem& item : items) Add(item);
}

// Flatten pulls in every chained list (m_Next), so the copy is one flat list with no chain.
// OwnText copies each text into m_Texts and interns each ID, so the copy no longer depends on the
// source's strings.
TagList::TagList(const TagList& other) : m_OwnsTexts(true) {
  for (const TagItem& item : other.Flatten())
    m_Items.push_back(TagItem::Raw(item.Tag, OwnText(uint32_t(item.Tag), item.Value)));
}

// The full copy is built before anything is assigned, so a throw while copying leaves this list as
// it was.
TagList& TagList::operator=(const TagList& other) {
  if (this != &other) {
    TagList copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// The moved-from list is left empty, with no borrowed array and no chain. The texts move together
// with the pairs that point into them.
TagList::TagList(TagList&& other) noexcept
    : m_Borrowed(other.m_Borrowed),
      m_Items(std::move(other.m_Items)),
      m_Texts(std::move(other.m_Texts)),
      m_OwnsTexts(other.m_OwnsTexts),
      m_Next(other.m_Next) {
  other.m_Borrowed = nullptr;
  other.m_Items.clear();
  other.m_Next = nullptr;
}

TagList& TagList::operator=(TagList&& other) noexcept {
  if (this != &other) {
    // The text list keeps its strings in place when moved, so text pointers in the pairs stay valid.
    m_Borrowed = std::exchange(other.m_Borrowed, nullptr);
    m_Items = std::move(other.m_Items);
    m_Texts = std::move(other.m_Texts);
    m_OwnsTexts = other.m_OwnsTexts;
    m_Next = std::exchange(other.m_Next, nullptr);
    other.m_Items.clear();
  }
  return *this;
}

// Edits never write into a borrowed array: it is first copied into m_Items and then dropped. A
// list that owns its items returns at once.
void TagList::MakeOwned() {
  if (!m_Borrowed) return;
  for (const uint64_t* p = m_Borrowed; p[0] != 0; p += 2) m_Items.push_back(TagItem::Raw(p[0], p[1]));
  m_Borrowed = nullptr;
}

// Returns the value to store for a tag. A null value stays 0, Text kinds are copied into m_Texts
// and point at the copy, ID kinds are interned, and every other kind passes through unchanged.
uint64_t TagList::OwnText(uint32_t tag, uint64_t value) {
  if (value == 0) return value;
  const char* text = reinterpret_cast<const char*>(uintptr_t(value));
  switch (TagKindOf(tag)) {
    case TAGKIND_Text:
      m_Texts.emplace_back(text);
      return TagText(m_Texts.back().c_str());
    case TAGKIND_ID:
      return TagText(ID::Intern(text));
    default:
      return value;
  }
}

// Tag 0 is skipped because it would end a raw array. A tag that TagRepeats rejects replaces the
// value of its existing item, while a repeating tag always gets a new item.
TagList& TagList::Add(const TagItem& item) {
  if (item.Tag == 0) return *this;
  MakeOwned();
  const uint32_t tag = uint32_t(item.Tag);
  const uint64_t value = m_OwnsTexts ? OwnText(tag, item.Value) : item.Value;
  if (!TagRepeats(tag)) {
    for (TagItem& own : m_Items)
      if (own.Tag == item.Tag) {
        own.Value = value;
        return *this;
      }
  }
  m_Items.push_back(TagItem::Raw(item.Tag, value));
  return *this;
}

// Unlike Add, Set ignores TagRepeats: it overwrites the first item with the tag and leaves any
// later duplicates as they are.
TagList& TagList::Set(const TagItem& item) {
  if (item.Tag == 0) return *this;
  MakeOwned();
  const uint64_t value = m_OwnsTexts ? OwnText(uint32_t(item.Tag), item.Value) : item.Value;
  for (TagItem& own : m_Items)
    if (own.Tag == item.Tag) {
      own.Value = value;
      return *this;
    }
  m_Items.push_back(TagItem::Raw(item.Tag, value));
  return *this;
}

// Removes every item with the tag from this list only; chained lists keep theirs.
TagList& TagList::Remove(uint32_t tag) {
  MakeOwned();
  m_Items.erase(std::remove_if(m_Items.begin(), m_Items.end(), [tag](const TagItem& i) { return i.Tag == tag; }),
                m_Items.end());
  return *this;
}

// Counts this list alone, not the chain. A borrowed array is scanned to its terminator on every
// call.
int TagList::Count() const {
  if (!m_Borrowed) return int(m_Items.size());
  int n = 0;
  for (const uint64_t* p = m_Borrowed; p[0] != 0; p += 2) ++n;
  return n;
}

// The index must lie from 0 to Count() - 1. Like Count, it sees only this list.
TagItem TagList::At(int index) const {
  if (m_Borrowed) return TagItem::Raw(m_Borrowed[2 * index], m_Borrowed[2 * index + 1]);
  return m_Items[size_t(index)];
}

// Searches this list and then each chained list in order, so a value in an earlier list shadows
// the same tag further down the chain. value may be null to test only whether the tag is present.
bool TagList::Find(uint32_t tag, uint64_t* value) const {
  for (const TagList* list = this; list; list = list->m_Next) {
    if (list->m_Borrowed) {
      for (const uint64_t* p = list->m_Borrowed; p[0] != 0; p += 2)
        if (p[0] == tag) {
          if (value) *value = p[1];
          return true;
        }
    } else {
      for (const TagItem& item : list->m_Items)
        if (item.Tag == tag) {
          if (value) *value = item.Value;
          return true;
        }
    }
  }
  return false;
}

uint64_t TagList::Get(uint32_t tag, uint64_t def) const {
  uint64_t value;
  return Find(tag, &value) ? value : def;
}

int64_t TagList::GetInt(uint32_t tag, int64_t def) const {
  uint64_t value;
  if (!Find(tag, &value)) return def;
  // Double-kind tags hold double bits and are converted; every other kind is read as a signed
  // integer.
  return TagKindOf(tag) == TAGKIND_Double ? TagDoubleToInt(TagToDouble(value)) : int64_t(value);
}

double TagList::GetDouble(uint32_t tag, double def) const {
  uint64_t value;
  if (!Find(tag, &value)) return def;
  // Only Int-kind tags are converted from integers; every other kind is read as double bits.
  return TagKindOf(tag) == TAGKIND_Int ? double(int64_t(value)) : TagToDouble(value);
}

const char* TagList::GetText(uint32_t tag, const char* def) const {
  uint64_t value;
  // A missing tag and a stored null both give def.
  if (!Find(tag, &value) || value == 0) return def;
  return reinterpret_cast<const char*>(uintptr_t(value));
}

void* TagList::GetPtr(uint32_t tag, void* def) const {
  uint64_t value;
  if (!Find(tag, &value) || value == 0) return def;
  return reinterpret_cast<void*>(uintptr_t(value));
}

// A missing tag or null text gives def; otherwise the ID is built from the text.
ID TagList::GetID(uint32_t tag, const ID& def) const {
  const char* text = GetText(tag, nullptr);
  return text ? ID(text) : def;
}

// Where Find stops at the first match, this collects every match across the chain, in order.
std::vector<uint64_t> TagList::GetAll(uint32_t tag) const {
  std::vector<uint64_t> values;
  for (const TagItem& item : Flatten())
    if (item.Tag == tag) values.push_back(item.Value);
  return values;
}

// This list's items come first, then each chained list's, in chain order.
std::vector<TagItem> TagList::Flatten() const {
  std::vector<TagItem> items;
  for (const TagList* list = this; list; list = list->m_Next) {
    if (list->m_Borrowed) {
      for (const uint64_t* p = list->m_Borrowed; p[0] != 0; p += 2) items.push_back(TagItem::Raw(p[0], p[1]));
    } else {
      items.insert(items.end(), list->m_Items.begin(), list->m_Items.end());
    }
  }
  return items;
}

}  // namespace Dovado
