// Requests: input slots resolved lazily, values the request keeps alive, results handed over.
#include "Dovado/Request.h"

#include "Dovado/Document.h"
#include "Dovado/Journal.h"
#include "Dovado/Link.h"
#include "Dovado/Parameter.h"
#include "Dovado/Threads.h"

namespace Dovado {

Request::Request(DovadoDoc* doc, Operator* op, double time, uint32_t flags, int proxy, int field)
    : m_Doc(doc), m_Operator(op), m_Time(time), m_BaseTime(time), m_Flags(flags), m_Proxy(proxy), m_Field(field) {}

Request::~Request() {
  for (auto& slot : m_Slots)
    if (slot.second.Data) slot.second.Data->Recycle();
  for (Parameter* p : m_Retired) p->Recycle();
  for (auto& out : m_Outputs)
    if (out.second) out.second->Recycle();
}

void Request::SetFailed(const std::string& why) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (!m_Failed) m_Failure = why;
  m_Failed = true;
}

Request::Slot& Request::SlotOf(Input* input, int slot) { return m_Slots[SlotKey(input, slot)]; }

void Request::Retire(Parameter* p) {
  if (p) m_Retired.push_back(p);
}

Parameter* Request::GetInputData(Input* input, int slot) {
  if (!input || slot < 0) return nullptr;
  double time = m_Time;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    Slot& s = SlotOf(input, slot);
    if (s.HasData) return s.Data;
    if (s.HasTime) {
      time = s.Time;
    } else if (slot != 0) {
      s.HasData = true;  // other slots have no time unless one was asked for
      return nullptr;
    }
  }
  if (IsWorkerThread()) {
    // Upstream tools run on the request thread; a chunk may only read what is already there.
    SetFailed(std::string("input ") + input->GetID().Text() + " was first read from a worker thread");
    return nullptr;
  }
  Parameter* p = m_Doc ? m_Doc->ResolveInput(this, input, time) : input->GetValueAt(time);
  std::lock_guard<std::mutex> lock(m_Mutex);
  Slot& s = SlotOf(input, slot);
  if (s.HasData) {  // resolved meanwhile (a re-entrant read): keep the first
    Retire(p);
    return s.Data;
  }
  s.HasData = true;
  s.Data = p;
  return p;
}

void Request::SetInputTime(Input* input, double time, int slot) {
  if (!input || slot < 0) return;
  JournalEntry entry(JournalEntry::SetInputTime);
  entry.Object = input;
  entry.Time = time;
  entry.Slot = slot;
  Journal::Record(entry);
  std::lock_guard<std::mutex> lock(m_Mutex);
  Slot& s = SlotOf(input, slot);
  Retire(s.Data);  // what was lent before stays valid until the request ends
  s = Slot();
  s.HasTime = true;
  s.Time = time;
}

void Request::SetInputData(Input* input, Parameter* p, int slot) {
  ParamRef handed(p);  // stored below, or given back when memory runs out first
  JournalEntry entry(JournalEntry::SetInputData);
  entry.Object = input;
  entry.Value = p;
  entry.Slot = slot;
  Journal::Record(entry);
  if (!input || slot < 0) return;
  std::lock_guard<std::mutex> lock(m_Mutex);
  Slot& s = SlotOf(input, slot);
  Retire(s.Data);
  s = Slot();
  s.HasData = true;
  s.Data = handed.Release();
}

void Request::SetOutputData(Output* output, Parameter* p) {
  ParamRef handed(p);  // stored below, or given back when memory runs out first
  JournalEntry entry(JournalEntry::SetOutputData);
  entry.Object = output;
  entry.Value = p;
  Journal::Record(entry);
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (!output) return;
  for (auto& out : m_Outputs)
    if (out.first == output) {
      Retire(out.second);
      out.second = handed.Release();
      return;
    }
  m_Outputs.emplace_back(output, p);
  handed.Release();
}

Parameter* Request::GetOutputData(Output* output) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  for (const auto& out : m_Outputs)
    if (out.first == output) return out.second;
  return nullptr;
}

std::vector<std::pair<Output*, Parameter*>> Request::GetOutputs() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Outputs;
}

}  // namespace Dovado
