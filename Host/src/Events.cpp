// Viewer events and menu item lists.
#include "Dovado/Events.h"

namespace Dovado {

InternalEvent::~InternalEvent() = default;

bool InternalEvent::InitEventTagList(const char* name, const ID& event, const TagList& tags) {
  m_Name = name ? name : "";
  // Interned: the event's ID stays readable after the module that named it is gone.
  m_ID = ID(event.Text(), true);
  m_Tags = tags;
  return true;
}

// No viewer dispatches events yet, so there is nothing to subscribe to.
bool AddToEventTagList(const ID&, PreviewControl*, const TagList&) { return false; }

void RemoveFromAllEvents(PreviewControl*) {}

bool EventList::AddEventTagList(const ID& event, const char* item, intptr_t data, const TagList& tags) {
  m_Items.push_back({ID(event.Text(), true), item ? item : "", data, tags});
  return true;
}

}  // namespace Dovado
