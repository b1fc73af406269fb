// SPDX-License-Identifier: MIT
#include "platform/write_behind.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include <new>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace platform {
namespace {

// Whether a processor is free for the thread: the run may use more than
// one, and fewer tasks are ready to run than it may use (the fourth field
// of /proc/loadavg, the run's own included). A batch that keeps every
// processor busy is faster without the thread's extra work.
bool processorFree() {
  cpu_set_t processors;
  if (sched_getaffinity(0, sizeof processors, &processors) != 0) return false;
  const int usable = CPU_COUNT(&processors);
  if (usable < 2) return false;
  const int file = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  if (file < 0) return true;
  char text[128];
  const ssize_t got = ::read(file, text, sizeof text - 1);
  ::close(file);
  if (got <= 0) return true;
  text[got] = '\0';
  // "0.50 0.40 0.30 3/250 12345": the field before the slash.
  const char* field = text;
  for (int spaces = 0; spaces < 3 && field != nullptr; ++spaces) {
    field = std::strchr(field, ' ');
    if (field != nullptr) ++field;
  }
  if (field == nullptr) return true;
  return std::atoi(field) < usable;
}

// Letting go of written bytes: their lines leave every cache, where the
// processor can do that. The run's thread fills the buffer again next, and
// each of its lines that the thread's processor still holds would cost the
// run's thread a transfer between processors at its first store.
#if defined(__x86_64__)
bool canLetGo() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_CLFLUSHOPT) != 0;
}
[[gnu::target("clflushopt")]] void letGoOf(const char* from, const char* to) {
  for (; from < to; from += 64) _mm_clflushopt(const_cast<char*>(from));
}
void relax() { _mm_pause(); }
#else
bool canLetGo() { return false; }
void letGoOf(const char*, const char*) {}
void relax() {}
#endif

}  // namespace

struct WriteBehind::Thread {
  pthread_t id;
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
  // Guarded by lock: the write handed over, and its end.
  HostFile* file = nullptr;
  const void* bytes = nullptr;
  std::size_t count = 0;
  bool handedOver = false;
  bool done = false;
  bool quit = false;
  Result<std::size_t> written = std::size_t{0};
  // After a write, and after telling it done, the thread lets go of all
  // the bytes, a part at a time, while the run's thread fills them again
  // from their start: letting go is many times faster than filling, so it
  // keeps ahead. It stops early only when asked to settle.
  const bool letsGo = canLetGo();
  std::atomic<bool> settling{false};
  std::atomic<bool> lettingGo{false};

  void letGo(const char* from, std::size_t size) {
    constexpr std::size_t part = 4096;
    for (std::size_t at = 0; at < size && !settling.load(std::memory_order_relaxed); at += part)
      letGoOf(from + at, from + std::min(size, at + part));
    lettingGo.store(false, std::memory_order_release);
  }

  static void* run(void* self) {
    static_cast<Thread*>(self)->work();
    return nullptr;
  }
  void work() {
    pthread_mutex_lock(&lock);
    for (;;) {
      while (!handedOver && !quit) pthread_cond_wait(&changed, &lock);
      if (!handedOver) break;
      handedOver = false;
      pthread_mutex_unlock(&lock);
      // The file is the caller's, which touches it only after wait.
      const Result<std::size_t> result = file->write(bytes, count);
      pthread_mutex_lock(&lock);
      written = result;
      done = true;
      lettingGo.store(letsGo, std::memory_order_relaxed);
      // Once told done, the next write may be handed over at any time:
      // the bytes of this one are taken first.
      const char* const from = static_cast<const char*>(bytes);
      const std::size_t size = count;
      pthread_cond_broadcast(&changed);
      if (letsGo) {
        pthread_mutex_unlock(&lock);
        letGo(from, size);
        pthread_mutex_lock(&lock);
      }
    }
    pthread_mutex_unlock(&lock);
  }
};

WriteBehind::~WriteBehind() {
  if (thread_ == nullptr) return;
  if (busy_) static_cast<void>(wait());
  settle();
  pthread_mutex_lock(&thread_->lock);
  thread_->quit = true;
  pthread_cond_broadcast(&thread_->changed);
  pthread_mutex_unlock(&thread_->lock);
  pthread_join(thread_->id, nullptr);
  delete thread_;
}

bool WriteBehind::suits(const HostFile& file) {
  if (file.kind() != FileKind::regular || declined_) return false;
  if (thread_ != nullptr) return true;
  if (!processorFree()) {
    declined_ = true;
    return false;
  }
  thread_ = new (std::nothrow) Thread;
  if (thread_ == nullptr) {
    declined_ = true;
    return false;
  }
  // The thread starts with every signal blocked: it inherits this mask.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  // A write needs little stack; a small one keeps the run within a tight
  // limit of address space.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  const bool started = pthread_create(&thread_->id, &attributes, Thread::run, thread_) == 0;
  pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!started) {
    delete thread_;
    thread_ = nullptr;
    declined_ = true;
  }
  return started;
}

void WriteBehind::start(HostFile& file, const void* bytes, std::size_t count) {
  pthread_mutex_lock(&thread_->lock);
  thread_->file = &file;
  thread_->bytes = bytes;
  thread_->count = count;
  thread_->done = false;
  thread_->settling.store(false, std::memory_order_relaxed);
  thread_->handedOver = true;
  pthread_cond_broadcast(&thread_->changed);
  pthread_mutex_unlock(&thread_->lock);
  busy_ = true;
}

Result<std::size_t> WriteBehind::wait() {
  pthread_mutex_lock(&thread_->lock);
  while (!thread_->done) pthread_cond_wait(&thread_->changed, &thread_->lock);
  const Result<std::size_t> written = thread_->written;
  pthread_mutex_unlock(&thread_->lock);
  busy_ = false;
  return written;
}

void WriteBehind::settle() {
  if (thread_ == nullptr) return;
  thread_->settling.store(true, std::memory_order_relaxed);
  // The thread stops within a part.
  while (thread_->lettingGo.load(std::memory_order_acquire)) relax();
}

}  // namespace platform
