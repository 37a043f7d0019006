// The fixed table of paths that interrupt_removal.h removes, shared by the
// systems: a signal handler (here) or a console control handler (Windows)
// may read it at any moment on any thread, so it is nothing but fixed
// slots that hold their path in the system's own characters: no
// allocation, no lock.
#ifndef MORVANE_PLATFORM_INTERRUPT_SLOTS_H_
#define MORVANE_PLATFORM_INTERRUPT_SLOTS_H_

#include <atomic>
#include <cstddef>
#include <cstring>

namespace morvane {

template <typename Char>
class InterruptSlots {
 public:
  static constexpr int kSlots = 8;
  static constexpr size_t kMaxPath = 4096;  // characters, the terminating zero included

  // Copies `path` (`length` characters, then a zero) into a free slot and
  // arms it; its number, or -1 when the path is too long or no slot is
  // free.
  int Take(const Char* path, size_t length) {
    if (length >= kMaxPath) return -1;
    for (int i = 0; i < kSlots; ++i) {
      bool expected = false;
      if (!slots_[i].taken.compare_exchange_strong(expected, true)) continue;
      memcpy(slots_[i].path, path, (length + 1) * sizeof(Char));
      slots_[i].armed.store(true);
      return i;
    }
    return -1;
  }

  // Disarms and frees a slot that Take returned; -1 is ignored.
  void Release(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    slots_[slot].armed.store(false);
    slots_[slot].taken.store(false);
  }

  // Calls `remove` with the path of every armed slot; safe in a handler.
  template <typename Remove>
  void ForEachArmed(Remove remove) {
    for (Slot& slot : slots_) {
      if (slot.armed.load()) remove(slot.path);
    }
  }

 private:
  struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<bool> armed{false};  // path holds a file to remove
    Char path[kMaxPath];
  };

  Slot slots_[kSlots];
};

}  // namespace morvane

#endif  // MORVANE_PLATFORM_INTERRUPT_SLOTS_H_
