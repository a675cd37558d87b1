#pragma once
// Viewer events: named commands (an ID and a description) that viewers offer in their menus and
// send to the preview controls subscribed to them, and the commands viewers send to controls.
#include <cstdint>
#include <string>
#include <vector>

#include "ID.h"
#include "TagList.h"
#include "Tags.h"
#include "Types.h"

namespace Dovado {

class PreviewControl;

// What HandleEvent receives as data: the menu item's data and, for toggles, its checked state.
struct EventArgs {
  intptr_t Data = 0;
  int Checked = 0;
};

// Commands of PreviewControl::ControlCommand.
enum ControlCommandID : int {
  // Box selection; data points to two corners, PreviewPoint[2], in world coordinates.
  CCMD_Select = 1,
};

// An event a module makes known, usually a static object.
class InternalEvent {
 public:
  InternalEvent() = default;
  InternalEvent(const InternalEvent&) = delete;
  InternalEvent& operator=(const InternalEvent&) = delete;
  ~InternalEvent();

  // Names the event and keeps copies of the name, the ID and the tags. When memory runs short
  // while a plug-in loads, the event stays unnamed and false comes back (see NoteLoadShortfall).
  bool InitEventTagList(const char* name, const ID& event, const TagList& tags);
  const char* GetName() const { return m_Name.c_str(); }
  ID GetID() const { return m_ID; }
  const TagList& GetTags() const { return m_Tags; }

 private:
  std::string m_Name;
  ID m_ID;
  TagList m_Tags;
};

// Subscribes control to an event, so that the viewer sends it the event.
bool AddToEventTagList(const ID& event, PreviewControl* control, const TagList& tags);
// Ends every subscription of control.
void RemoveFromAllEvents(PreviewControl* control);
// The events control is subscribed to, in the order it subscribed.
std::vector<ID> EventsOf(const PreviewControl* control);
// What a viewer does when the user picks a menu item: hands the event, with the item's data and
// checked state, to every control subscribed to it (in subscription order). Returns how many of
// them handled it. A control must not end its subscriptions from inside HandleEvent.
int SendEvent(const ID& event, intptr_t data, int checked);

// The menu items a control offers (PreviewControl::GetAvailableEvents), in order.
class EventList {
 public:
  struct Item {
    ID Event;
    std::string Name;
    intptr_t Data;
    TagList Tags;  // EVTAG_Checked, EVTAG_Help, ...
  };

  // Appends an item that sends event with data when chosen.
  bool AddEventTagList(const ID& event, const char* item, intptr_t data, const TagList& tags);
  int Count() const { return int(m_Items.size()); }
  const Item& At(int i) const { return m_Items[size_t(i)]; }

 private:
  std::vector<Item> m_Items;
};

}  // namespace Dovado
