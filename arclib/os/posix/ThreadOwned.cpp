/*
 * Each ThreadSlot holds a pthread key whose destructor is the given Destroy, so pthread frees a
 * thread's object as that thread exits. The slot's own destructor frees only the calling thread's
 * object before deleting the key.
 */
#include "os/ThreadOwned.h"

#include <pthread.h>

#include <new>

namespace arc {

// The key is kept in the class's unsigned long field, which this checks it fits.
static_assert(sizeof(pthread_key_t) <= sizeof(unsigned long));

ThreadSlot::ThreadSlot(Destroy destroy) : destroy_(destroy), slot_(0) {
  pthread_key_t key;
  if (pthread_key_create(&key, destroy) != 0) throw std::bad_alloc();
  slot_ = key;
}

ThreadSlot::~ThreadSlot() {
  const auto key = static_cast<pthread_key_t>(slot_);
  if (void* p = pthread_getspecific(key)) {
    pthread_setspecific(key, nullptr);
    destroy_(p);
  }
  pthread_key_delete(key);
}

void* ThreadSlot::Get() const { return pthread_getspecific(static_cast<pthread_key_t>(slot_)); }

void ThreadSlot::Set(void* value) {
  if (pthread_setspecific(static_cast<pthread_key_t>(slot_), value) != 0) throw std::bad_alloc();
}

}  // namespace arc
