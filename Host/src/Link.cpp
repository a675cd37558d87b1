// Links: the common part of inputs and outputs.
#include "Dovado/Link.h"

namespace Dovado {

Link::Link(Operator* owner, const char* name, const ID& id, const TagList& tags)
    : m_Owner(owner), m_Name(name ? name : ""), m_ID(id.Text(), true), m_Attrs(tags) {
  // The copy above owns its texts and is flat; a later chain would be the caller's memory.
  m_Attrs.Chain(nullptr);
  const char* display = m_Attrs.GetText(INP_Name);
  if (display) m_Name = display;
}

Link::~Link() = default;

ID Link::GetDataType() const { return m_Attrs.GetID(LINK_DataType); }

std::vector<ID> Link::GetDataTypes() const {
  std::vector<ID> types;
  for (uint64_t word : m_Attrs.GetAll(LINK_DataType)) types.emplace_back(reinterpret_cast<const char*>(uintptr_t(word)));
  return types;
}

void Link::MergeAttrs(const TagList& tags) {
  for (const TagItem& item : tags.Flatten()) {
    if (TagRepeats(uint32_t(item.Tag)))
      m_Attrs.Add(item);
    else
      m_Attrs.Set(item);
  }
  const char* display = m_Attrs.GetText(INP_Name);
  if (display) m_Name = display;
}

}  // namespace Dovado
