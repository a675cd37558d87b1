#pragma once
// While a ThreadsRefused lives, no new thread can start: the default stack of a new thread is
// larger than any address space, so the system answers as when it has no memory for one.
#include <pthread.h>

#include <cstddef>

namespace HostTests {

class ThreadsRefused {
 public:
  ThreadsRefused() {
    pthread_getattr_default_np(&m_Old);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, size_t(1) << 47);
    pthread_setattr_default_np(&huge);
    pthread_attr_destroy(&huge);
  }
  ~ThreadsRefused() {
    pthread_setattr_default_np(&m_Old);
    pthread_attr_destroy(&m_Old);
  }
  ThreadsRefused(const ThreadsRefused&) = delete;
  ThreadsRefused& operator=(const ThreadsRefused&) = delete;

 private:
  pthread_attr_t m_Old;
};

}  // namespace HostTests
