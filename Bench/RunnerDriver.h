#pragma once
// Runs a runner's passes on the host's workers as a tool's operator does: Init, the pass's
// chunks through DoMultiProcess, Done. Shared by the benchmarks that time runners directly.
#include <Dovado/Operator.h>

#include "KProcessImage.h"

namespace BenchSupport {

class RunnerDriver : public Dovado::ThreadedOperator {
 public:
  RunnerDriver() : Dovado::ThreadedOperator(nullptr, Dovado::ScriptVal(), Dovado::TagList()) {}
  void ProcessChunk(Dovado::Request*, int chunk) override { runner->DoThread(chunk, pass); }
  void Run(KProcessImage& r) {
    runner = &r;
    for (pass = 0; pass < r.GetStepCount(); ++pass) {
      r.Init(pass);
      DoMultiProcess(nullptr, r.GetThreadCount(pass));
      r.Done(pass);
    }
  }

 private:
  KProcessImage* runner = nullptr;
  int pass = 0;
};

}  // namespace BenchSupport
