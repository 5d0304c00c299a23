// An object per thread, made on the thread's first use and deleted when the
// thread ends: the compression stages keep their compressors and buffers so
// on the workers. A C++ thread_local with a destructor would do on Linux,
// but with MinGW's emulated thread-local storage a thread's storage can be
// freed before its destructors run (they then free garbage as the worker
// ends), so the objects are kept in the system's own per-thread slots,
// which call back as the thread ends: pthread keys on POSIX, fiber-local
// storage on Windows.
#pragma once

#include <memory>

namespace arc {

class ThreadSlot {
 public:
  using Destroy = void (*)(void*);
  explicit ThreadSlot(Destroy destroy);
  // Destroys the calling thread's object and gives the slot back (also as
  // a library is unloaded, so that no callback into it is left behind).
  ~ThreadSlot();
  ThreadSlot(const ThreadSlot&) = delete;
  ThreadSlot& operator=(const ThreadSlot&) = delete;

  void* Get() const;
  void Set(void* value);

 private:
  Destroy destroy_;
  unsigned long slot_;
};

// The calling thread's T, value-initialised on first use.
template <class T>
T& ThreadOwned() {
  static ThreadSlot slot([](void* p) { delete static_cast<T*>(p); });
  void* p = slot.Get();
  if (p == nullptr) {
    auto made = std::make_unique<T>();
    slot.Set(made.get());
    p = made.release();
  }
  return *static_cast<T*>(p);
}

}  // namespace arc
