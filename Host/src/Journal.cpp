// The call journal. Entries may come from worker threads (images made inside chunks).
#include "Dovado/Journal.h"

#include <atomic>
#include <mutex>

namespace Dovado {

namespace {

struct JournalState {
  std::atomic<bool> Enabled{false};
  std::mutex Mutex;
  std::vector<JournalEntry> Entries;
};

JournalState& State() {
  static JournalState* state = new JournalState;  // never destroyed: records may come during exit
  return *state;
}

}  // namespace

void Journal::Enable(bool on) { State().Enabled = on; }
bool Journal::IsEnabled() { return State().Enabled; }

void Journal::Clear() {
  std::lock_guard<std::mutex> lock(State().Mutex);
  State().Entries.clear();
}

void Journal::Record(const JournalEntry& entry) {
  if (!IsEnabled()) return;
  std::lock_guard<std::mutex> lock(State().Mutex);
  State().Entries.push_back(entry);
}

std::vector<JournalEntry> Journal::Entries() {
  std::lock_guard<std::mutex> lock(State().Mutex);
  return State().Entries;
}

std::vector<JournalEntry> Journal::Entries(JournalEntry::Kind kind) {
  std::vector<JournalEntry> found;
  for (JournalEntry& entry : Entries())
    if (entry.What == kind) found.push_back(std::move(entry));
  return found;
}

void Journal::RecordTags(JournalEntry::Kind kind, const void* object, const TagList& tags, const char* name,
                         const char* id) {
  if (!IsEnabled()) return;
  JournalEntry entry(kind);
  entry.Object = object;
  entry.Tags = tags;  // a copy owns its texts: the caller's strings may be gone when tests read it
  entry.Name = name ? name : "";
  entry.Id = id ? id : "";
  Record(entry);
}

}  // namespace Dovado
