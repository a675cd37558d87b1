#pragma once
// Common definitions of the plug-in's own library.

// Releases an owned object and leaves the pointer null, so that a second release is harmless.
template <class T>
inline void KSAFE_DELETE(T*& pointer) {
  if (pointer) {
    delete pointer;
    pointer = nullptr;
  }
}
