#include "os/ThreadOwned.h"

#include <windows.h>

#include <new>

namespace arc {

namespace {

// What a slot holds: the object and how to destroy it. The system calls
// back with the Windows calling convention, which is not ours on i686, so
// the callback is this unit's own and finds the destroy function here.
struct Held {
  ThreadSlot::Destroy destroy;
  void* object;
};

VOID WINAPI Release(PVOID p) {
  auto* held = static_cast<Held*>(p);
  held->destroy(held->object);
  delete held;
}

}  // namespace

ThreadSlot::ThreadSlot(Destroy destroy) : destroy_(destroy), slot_(0) {
  const DWORD index = FlsAlloc(Release);
  if (index == FLS_OUT_OF_INDEXES) throw std::bad_alloc();
  slot_ = index;
}

ThreadSlot::~ThreadSlot() {
  const auto index = static_cast<DWORD>(slot_);
  if (auto* held = static_cast<Held*>(FlsGetValue(index))) {
    FlsSetValue(index, nullptr);
    Release(held);
  }
  FlsFree(index);
}

void* ThreadSlot::Get() const {
  auto* held = static_cast<Held*>(FlsGetValue(static_cast<DWORD>(slot_)));
  return held ? held->object : nullptr;
}

void ThreadSlot::Set(void* value) {
  const auto index = static_cast<DWORD>(slot_);
  auto* old = static_cast<Held*>(FlsGetValue(index));
  auto* held = value ? new Held{destroy_, value} : nullptr;
  if (!FlsSetValue(index, held)) {
    delete held;
    throw std::bad_alloc();
  }
  delete old;
}

}  // namespace arc
