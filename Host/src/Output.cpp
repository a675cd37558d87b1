// Outputs: a data type, a main number and the inputs they feed.
#include "Dovado/Link.h"

namespace Dovado {

Output::Output(Operator* owner, const char* name, const ID& id, const TagList& tags) : Link(owner, name, id, tags) {}

Output::~Output() {
  // An operator deleted outside a document leaves no input pointing at it.
  const std::vector<Input*> targets = m_Targets;  // SetConnection edits the list
  for (Input* target : targets) target->SetConnection(nullptr);
}

}  // namespace Dovado
