#pragma once
// A record of what plug-in code asked of the host, for tests: tag lists handed over when inputs,
// outputs and pages are made, attribute changes, image creations, SetOutputData, SetInputTime,
// SetInputData, value changes and the change notices that reach the operator base's handler.
// Off until enabled; safe to call from any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "TagList.h"

namespace Dovado {

struct JournalEntry {
  enum Kind {
    AddInput,       // Object: the operator; Name, Id; Tags as handed over
    AddOutput,      // the same for outputs
    AddPage,        // Object: the operator; Name; Tags
    BeginNest,      // Object: the operator; Name, Id
    SetAttrs,       // Object: the input; Tags as handed over
    ImageCreated,   // Object: the image; Tags as handed over
    SetOutputData,  // Object: the output; Value: the parameter (may be null)
    SetInputTime,   // Object: the input; Time, Slot
    SetInputData,   // Object: the input; Value (may be null), Slot
    SetValue,       // Object: the input; Value, Time
    NotifyChanged,  // Object: the input; Value: the tag list handed to Operator::NotifyChanged (may be null)
    Process,        // Object: the operator whose request the document runs (not one from its cache); Time
  };
  explicit JournalEntry(Kind what = AddInput) : What(what) {}
  Kind What;
  const void* Object = nullptr;
  const void* Value = nullptr;
  std::string Name;
  std::string Id;
  TagList Tags;
  double Time = 0.0;
  int Slot = 0;
};

class Journal {
 public:
  static void Enable(bool on);
  static bool IsEnabled();
  static void Clear();
  static void Record(const JournalEntry& entry);
  // A copy of every entry so far, in order.
  static std::vector<JournalEntry> Entries();
  // The entries of one kind.
  static std::vector<JournalEntry> Entries(JournalEntry::Kind kind);

  // Shorthands for the host's own code.
  static void RecordTags(JournalEntry::Kind kind, const void* object, const TagList& tags, const char* name = nullptr,
                         const char* id = nullptr);
  static void RecordImageCreated(const void* image, const TagList& tags) { RecordTags(JournalEntry::ImageCreated, image, tags); }
};

}  // namespace Dovado
