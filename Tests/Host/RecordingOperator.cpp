/*
 * Implements the test operator. Most overridden callbacks append a line to Events, call the test's
 * hook if one is set, then hand over to ThreadedOperator. Tests can therefore check both the order
 * of callbacks and the default behaviour. Process and ProcessChunk do not call the base class;
 * they only count, log and run the hooks.
 */
#include "RecordingOperator.h"

using namespace Dovado;

// The operator is built without a registry entry. The document tag tells it which document it
// belongs to, and AddTool then takes it in under the given name.
RecordingOperator* RecordingOperator::Make(DovadoDoc& doc, const char* name) {
  auto* op = new RecordingOperator(nullptr, ScriptVal(), TagList{{OBJ_Document, static_cast<const void*>(&doc)}});
  doc.AddTool(op, name);
  return op;
}

RecordingOperator::RecordingOperator(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : ThreadedOperator(reg, table, tags) {}

bool RecordingOperator::CheckRequest(Request* req) {
  Events.push_back("check " + std::to_string(req->GetPri()));
  if (OnCheck) OnCheck(req);
  return ThreadedOperator::CheckRequest(req);
}

bool RecordingOperator::OnConnect(Link* link, Link* other, TagList* tags) {
  Events.push_back(std::string(other ? "connect " : "disconnect ") + link->GetID().Text());
  // When RefuseConnections is set, the connection is refused after it has been recorded, so a
  // refusal still shows in Events.
  if (RefuseConnections) return false;
  return ThreadedOperator::OnConnect(link, other, tags);
}

void RecordingOperator::OnConnected(Link* link, Link* other, TagList* tags) {
  Events.push_back(std::string(other ? "connected " : "disconnected ") + link->GetID().Text());
  ThreadedOperator::OnConnected(link, other, tags);
}

void RecordingOperator::Process(Request* req) {
  ++Processed;
  Events.push_back("process");
  if (OnProcess) OnProcess(req);
}

void RecordingOperator::ProcessChunk(Request* req, int chunk) {
  if (OnChunk) OnChunk(req, chunk);
}

void RecordingOperator::NotifyChanged(Input* input, Parameter* p, double time, TagList* tags) {
  // Notify is logged before and after the hook, so events the hook triggers show up nested between
  // the two lines; a null parameter is marked with " null".
  Events.push_back(std::string("notify ") + input->GetID().Text() + (p ? "" : " null"));
  if (OnNotify) OnNotify(input, p);
  Events.push_back(std::string("notified ") + input->GetID().Text());
  ThreadedOperator::NotifyChanged(input, p, time, tags);
}

bool RecordingOperator::HandleEvent(const ID& event, void* data, TagList& tags) {
  Events.push_back(std::string("event ") + event.Text());
  // Keeps the tags of the latest event for a test to inspect.
  LastEventTags = tags;
  return ThreadedOperator::HandleEvent(event, data, tags);
}

Input* RecordingOperator::AddNumber(const char* id, const TagList& extra) {
  TagList tags{{LINK_DataType, CLSID_DataType_Number}};
  // The caller's extra tags are flattened and added after the number data type.
  for (const TagItem& item : extra.Flatten()) tags.Add(item);
  return AddInputTagList(id, ID(id), tags);
}

Input* RecordingOperator::AddImage(const char* id) {
  // Image inputs are added with INP_Required set to 0.
  return AddInputTagList(id, ID(id), TagList{{LINK_DataType, CLSID_DataType_Image}, {INP_Required, 0}});
}

Output* RecordingOperator::AddOutput(const char* id, const ID& type) {
  return AddOutputTagList(id, ID(id), TagList{{LINK_DataType, type}});
}
