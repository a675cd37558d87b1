// Viewer events and menu item lists.
#include "Dovado/Events.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <utility>

#include "Dovado/Plugin.h"
#include "Dovado/Preview.h"

namespace Dovado {

InternalEvent::~InternalEvent() = default;

bool InternalEvent::InitEventTagList(const char* name, const ID& event, const TagList& tags) {
  try {
    m_Name = name ? name : "";
    // Interned: the event's ID stays readable after the module that named it is gone.
    m_ID = ID(ID::Intern(event.Text()));
    m_Tags = tags;
  } catch (const std::bad_alloc&) {
    // Named from a static initialiser of a plug-in being loaded: it stays unnamed, the load fails.
    m_Name.clear();
    m_ID = NOID;
    m_Tags = TagList();
    if (!NoteLoadShortfall()) throw;
    return false;
  }
  return true;
}

namespace {

// Who listens to what, in subscription order. Controls subscribe and leave on any thread.
struct Subscriptions {
  std::mutex mutex;
  std::vector<std::pair<ID, PreviewControl*>> entries;
};

Subscriptions& Table() {
  static Subscriptions* table = new Subscriptions();  // outlives every static control
  return *table;
}

}  // namespace

bool AddToEventTagList(const ID& event, PreviewControl* control, const TagList&) {
  if (!control || event.IsNull()) return false;
  Subscriptions& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  const ID kept(event.Text(), true);
  for (const auto& e : t.entries)
    if (e.second == control && e.first == kept) return true;
  t.entries.emplace_back(kept, control);
  return true;
}

void RemoveFromAllEvents(PreviewControl* control) {
  Subscriptions& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.entries.erase(std::remove_if(t.entries.begin(), t.entries.end(),
                                 [control](const std::pair<ID, PreviewControl*>& e) { return e.second == control; }),
                  t.entries.end());
}

std::vector<ID> EventsOf(const PreviewControl* control) {
  Subscriptions& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::vector<ID> events;
  for (const auto& e : t.entries)
    if (e.second == control) events.push_back(e.first);
  return events;
}

int SendEvent(const ID& event, intptr_t data, int checked) {
  std::vector<PreviewControl*> targets;
  {
    Subscriptions& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    for (const auto& e : t.entries)
      if (e.first == event) targets.push_back(e.second);
  }
  int handled = 0;
  for (PreviewControl* control : targets) {
    EventArgs args;
    args.Data = data;
    args.Checked = checked;
    if (control->HandleEvent(event, &args, nullptr)) ++handled;
  }
  return handled;
}

bool EventList::AddEventTagList(const ID& event, const char* item, intptr_t data, const TagList& tags) {
  m_Items.push_back({ID(event.Text(), true), item ? item : "", data, tags});
  return true;
}

}  // namespace Dovado
