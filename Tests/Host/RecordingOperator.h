#pragma once
// A host-only operator for tests: records the callbacks it gets and runs what a test hands it.
#include <functional>
#include <string>
#include <vector>

#include "Dovado/Dovado.h"

class RecordingOperator : public Dovado::ThreadedOperator {
 public:
  // Made with the document's tag and taken in by it under name.
  static RecordingOperator* Make(Dovado::DovadoDoc& doc, const char* name);

  RecordingOperator(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  uint32_t SizeOf() override { return sizeof(RecordingOperator); }

  bool CheckRequest(Dovado::Request* req) override;
  bool OnConnect(Dovado::Link* link, Dovado::Link* other, Dovado::TagList* tags) override;
  void OnConnected(Dovado::Link* link, Dovado::Link* other, Dovado::TagList* tags) override;
  void Process(Dovado::Request* req) override;
  void ProcessChunk(Dovado::Request* req, int chunk) override;
  void NotifyChanged(Dovado::Input* input, Dovado::Parameter* p, double time, Dovado::TagList* tags) override;
  bool HandleEvent(const Dovado::ID& event, void* data, Dovado::TagList& tags) override;

  // Shorthands for building.
  Dovado::Input* AddNumber(const char* id, const Dovado::TagList& extra = Dovado::TagList());
  Dovado::Input* AddImage(const char* id);
  Dovado::Output* AddOutput(const char* id, const Dovado::ID& type);

  std::vector<std::string> Events;  // "check -1", "check 0", "process", "notify ID", "connect ID", ...
  int Processed = 0;
  std::function<void(Dovado::Request*)> OnProcess;
  std::function<void(Dovado::Request*)> OnCheck;
  std::function<void(Dovado::Request*, int)> OnChunk;
  std::function<void(Dovado::Input*, Dovado::Parameter*)> OnNotify;
  bool RefuseConnections = false;
  Dovado::TagList LastEventTags;
};
