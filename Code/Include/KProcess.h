#pragma once
// The root of the runners: something that works in passes.
class KProcess {
 public:
  KProcess() = default;
  KProcess(const KProcess&) = delete;
  KProcess& operator=(const KProcess&) = delete;
  virtual ~KProcess() = default;
  virtual void Init(int) {}
  virtual void Process() {}
};
