// The render engine of the document: requests with the two-phase check, lazy evaluation of
// upstream tools on the request thread, the result cache and cycle detection.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <set>

#include "Dovado/Document.h"
#include "Dovado/Journal.h"
#include "Dovado/Link.h"
#include "Dovado/Operator.h"
#include "Dovado/Parameter.h"
#include "Dovado/Request.h"

namespace Dovado {

namespace {

// Results of a tool kept at most for this many (time, options) keys; older ones are dropped.
constexpr size_t kCachePerTool = 16;
// Upstream tools run inside the request that reads them, so every tool of a chain adds frames to
// the request thread's stack (about 3 KB a tool under the sanitizers, of the usual 8 MB). Deeper
// chains are refused rather than left to overflow it.
constexpr int kMaxChainDepth = 1000;

// Inputs of these types get a value of their own when unconnected; others need a connection.
bool HasOwnValue(const Input* input) {
  const ID type = input->GetDataType();
  return type == CLSID_DataType_Number || type == CLSID_DataType_Point || type == CLSID_DataType_Text ||
         type == CLSID_DataType_ID || type == CLSID_DataType_LookUpTable;
}

Parameter* FindOutput(const std::vector<std::pair<Output*, Parameter*>>& outputs, const Output* output) {
  for (const auto& out : outputs)
    if (out.first == output) return out.second;
  return nullptr;
}

// The first number of a host number or point value that is not finite, as text; empty when all
// are. Typed values are refused such numbers; keyframes (interpolated by a plug-in type, or keys
// set through the API) can still give one, and it is refused in the same way where a request
// reads it.
std::string NotFinite(const Parameter* p) {
  double values[3] = {0, 0, 0};
  if (const auto* n = dynamic_cast<const Number*>(p)) {
    values[0] = n->Value;
  } else if (const auto* point = dynamic_cast<const Point*>(p)) {
    values[0] = point->X;
    values[1] = point->Y;
    values[2] = point->Z;
  }
  for (const double v : values)
    if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf");
  return std::string();
}

std::string TimeText(double time) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", time);
  return buffer;
}

}  // namespace

Parameter* DovadoDoc::Render(Operator* tool, const char* output, double time, const RenderOptions& options) {
  Output* out = tool ? tool->FindOutput(output) : nullptr;
  if (tool && !out) {
    m_LastError = std::string("tool \"") + tool->GetName() + "\" has no output \"" + (output ? output : "") + "\"";
    return nullptr;
  }
  return Render(tool, out, time, options);
}

Parameter* DovadoDoc::Render(Operator* tool, Output* output, double time, const RenderOptions& options) {
  m_LastError.clear();
  if (!tool || std::find(m_Tools.begin(), m_Tools.end(), tool) == m_Tools.end()) {
    m_LastError = "the tool does not belong to this document";
    return nullptr;
  }
  if (!output || output->GetOwner() != tool) {
    m_LastError = std::string("no such output on tool \"") + tool->GetName() + "\"";
    return nullptr;
  }
  if (!std::isfinite(time)) {
    m_LastError = "render time is not a finite number";
    return nullptr;
  }
  // Failures are remembered for one render (and the renders connections make): the next may find
  // what was missing (a file, memory).
  if (m_Depth == 0 && !m_Connecting) m_Failures.clear();
  RenderOptions checked = options;
  if (checked.Proxy < 1) checked.Proxy = 1;
  if (checked.Field < 0 || checked.Field > 2) checked.Field = 0;
  std::string error;
  const CacheEntry* entry = Evaluate(tool, time, checked, &error);
  if (!entry) {
    m_LastError = error;
    return nullptr;
  }
  Parameter* p = FindOutput(entry->Outputs, output);
  if (p) p->Use();
  return p;
}

const DovadoDoc::CacheEntry* DovadoDoc::Evaluate(Operator* tool, double time, const RenderOptions& options,
                                                 std::string* error) {
  // NaN would break the order of the cache's keys.
  if (!std::isfinite(time)) {
    *error = std::string("tool \"") + tool->GetName() + "\" was asked for a time that is not a finite number";
    return nullptr;
  }
  const CacheKey key{tool, time, options.Quick, options.Proxy, options.Field};
  auto cached = m_Cache.find(key);
  if (cached != m_Cache.end() && !options.PreCalc) {
    cached->second.Age = ++m_CacheAge;
    return &cached->second;
  }
  if (!options.PreCalc && RememberedFailure(key, error)) return nullptr;
  if (m_InProgress.count(tool)) {
    *error = std::string("cycle: tool \"") + tool->GetName() + "\" depends on its own result";
    ++m_DepthFailures;
    return nullptr;
  }
  if (m_Depth >= kMaxChainDepth) {
    *error = std::string("tool \"") + tool->GetName() + "\" is " + std::to_string(m_Depth) +
             " tools upstream of the tool rendered: a chain may hold at most " + std::to_string(kMaxChainDepth) + " tools";
    ++m_DepthFailures;
    return nullptr;
  }
  uint32_t flags = options.Quick ? uint32_t(REQF_Quick) : 0u;
  if (options.PreCalc) flags |= REQF_PreCalc;
  Request req(this, tool, time, flags, options.Proxy, options.Field);
  const uint64_t depthFailuresBefore = m_DepthFailures;
  const int depth = m_Depth;
  m_InProgress.insert(tool);
  ++m_Depth;
  const bool ok = RunRequest(req, options);
  --m_Depth;
  m_InProgress.erase(tool);
  if (!ok) {
    *error = req.GetFailure();
    if (!options.PreCalc)
      m_Failures[key] = Failure{*error, m_DepthFailures != depthFailuresBefore ? depth : 0};
    return nullptr;
  }
  if (options.PreCalc) {
    // A pre-calculation's outputs are no results: they are kept apart until the next one.
    ReleaseEntry(m_PreCalc);
    m_PreCalc.Outputs = req.GetOutputs();
    for (auto& out : m_PreCalc.Outputs)
      if (out.second) out.second->Use();
    return &m_PreCalc;
  }
  Store(key, req);
  return &m_Cache[key];
}

bool DovadoDoc::RememberedFailure(const CacheKey& key, std::string* error) {
  const auto found = m_Failures.find(key);
  if (found == m_Failures.end() || m_Depth < found->second.FromDepth) return false;
  *error = found->second.Message;
  if (found->second.FromDepth > 0) ++m_DepthFailures;  // it still depends on the depth
  return true;
}

bool DovadoDoc::RunRequest(Request& req, const RenderOptions& options) {
  Operator* tool = req.GetOperator();
  if (Journal::IsEnabled()) {
    JournalEntry entry(JournalEntry::Process);
    entry.Object = tool;
    entry.Time = req.GetTime();
    Journal::Record(entry);
  }
  const std::string who = std::string("tool \"") + tool->GetName() + "\"";
  try {
    tool->StartRequest(&req);
    // Time tools pick their frames at priority -1; material inputs answer at 0.
    req.SetPri(-1);
    if (!tool->CheckRequest(&req)) req.SetFailed(who + " refused the request");
    req.SetPri(0);
    if (!req.IsFailed() && !tool->CheckRequest(&req)) req.SetFailed(who + " refused the request");
    if (!req.IsFailed() && !tool->PrepareProcess(&req)) req.SetFailed(who + " could not prepare its request");
    if (req.IsFailed()) return false;
    for (const Input* input : tool->GetInputs())
      if (!input->IsNest() && input->IsRequired() && !input->GetConnected() && !HasOwnValue(input))
        Warn(who + ": input \"" + input->GetID().Text() + "\" is not connected");
    if (options.PreCalc)
      tool->PreCalcProcess(&req);
    else
      tool->Process(&req);
  } catch (const std::bad_alloc&) {
    req.SetFailed("not enough memory to render " + who);
  } catch (const std::exception& e) {
    req.SetFailed(who + " failed: " + e.what());
  } catch (...) {
    req.SetFailed(who + " failed");
  }
  return !req.IsFailed();
}

void DovadoDoc::Store(const CacheKey& key, Request& req) {
  auto old = m_Cache.find(key);
  if (old != m_Cache.end()) {
    ReleaseEntry(old->second);
    m_Cache.erase(old);
  }
  // Keep the tool's newest results only.
  std::vector<std::map<CacheKey, CacheEntry>::iterator> ofTool;
  for (auto it = FirstOf(key.Tool); it != m_Cache.end() && it->first.Tool == key.Tool; ++it) ofTool.push_back(it);
  if (ofTool.size() >= kCachePerTool) {
    auto oldest = *std::min_element(ofTool.begin(), ofTool.end(),
                                    [](const auto& a, const auto& b) { return a->second.Age < b->second.Age; });
    ReleaseEntry(oldest->second);
    m_Cache.erase(oldest);
  }
  CacheEntry& entry = m_Cache[key];
  entry.Age = ++m_CacheAge;
  entry.Outputs = req.GetOutputs();
  for (auto& out : entry.Outputs)
    if (out.second) out.second->Use();
}

Parameter* DovadoDoc::ResolveInput(Request* req, Input* input, double time) {
  if (!input || input->IsNest()) return nullptr;
  Output* output = input->GetConnected();
  if (!output) {
    Parameter* p = input->GetValueAt(time);
    const std::string bad = input->IsAnimated() ? NotFinite(p) : std::string();
    if (bad.empty()) return p;
    p->Recycle();
    if (req)
      req->SetFailed(std::string("tool \"") + (input->GetOwner() ? input->GetOwner()->GetName() : "") +
                     "\": input \"" + input->GetID().Text() + "\" at time " + TimeText(time) + " is " + bad +
                     ", not a finite number");
    return nullptr;
  }
  RenderOptions options;
  options.Quick = req && req->IsQuick();
  options.Proxy = req ? req->GetProxy() : 1;
  options.Field = req ? req->GetField() : 0;
  std::string error;
  const CacheEntry* entry = Evaluate(output->GetOwner(), time, options, &error);
  if (!entry) {
    if (req) req->SetFailed(error);
    return nullptr;
  }
  Parameter* p = FindOutput(entry->Outputs, output);
  if (p) p->Use();
  return p;
}

bool DovadoDoc::StartRender(RenderMessage* msg) {
  bool ok = true;
  for (Operator* op : m_Tools) ok = op->OnStartRender(msg, nullptr) && ok;
  return ok;
}

DovadoDoc::CacheKey DovadoDoc::FirstKeyOf(Operator* tool) {
  const int lowest = std::numeric_limits<int>::min();
  return CacheKey{tool, -std::numeric_limits<double>::infinity(), false, lowest, lowest};
}

std::map<DovadoDoc::CacheKey, DovadoDoc::CacheEntry>::iterator DovadoDoc::FirstOf(Operator* tool) {
  return m_Cache.lower_bound(FirstKeyOf(tool));
}

void DovadoDoc::DropCacheOf(Operator* op) {
  for (auto it = FirstOf(op); it != m_Cache.end() && it->first.Tool == op;) {
    ReleaseEntry(it->second);
    it = m_Cache.erase(it);
  }
  for (auto it = m_Failures.lower_bound(FirstKeyOf(op)); it != m_Failures.end() && it->first.Tool == op;)
    it = m_Failures.erase(it);
}

void DovadoDoc::Invalidate(Operator* op) {
  std::set<Operator*> seen;
  std::vector<Operator*> todo{op};
  while (!todo.empty()) {
    Operator* current = todo.back();
    todo.pop_back();
    if (!current || !seen.insert(current).second) continue;
    DropCacheOf(current);
    for (Output* output : current->GetOutputs())
      for (Input* target : output->GetTargets()) todo.push_back(target->GetOwner());
  }
}

void DovadoDoc::ReleaseEntry(CacheEntry& entry) {
  for (auto& out : entry.Outputs)
    if (out.second) out.second->Recycle();
  entry.Outputs.clear();
}

void DovadoDoc::ClearCache() {
  for (auto& entry : m_Cache) ReleaseEntry(entry.second);
  m_Cache.clear();
  m_Failures.clear();
  ReleaseEntry(m_PreCalc);
}

}  // namespace Dovado
