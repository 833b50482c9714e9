// The files to remove when a run is interrupted (Ctrl-C, a signal, the console closing): a few
// at a time (two locks, two scratch files), in lock-free slots that a signal or console handler
// can read while the program is stopped anywhere.
#pragma once

#include <atomic>

namespace itfcode::platform {

class InterruptFiles {
  public:
    // Takes `path` (kept alive by the caller until Forget); a full list leaves it out.
    void Add(const char* path) {
        for (auto& slot : slots_) {
            const char* none = nullptr;
            if (slot.compare_exchange_strong(none, path))
                return;
        }
    }

    void Forget(const char* path) {
        for (auto& slot : slots_) {
            const char* mine = path;
            if (slot.compare_exchange_strong(mine, nullptr))
                return;
        }
    }

    // Calls remove(path) for each file held: from the handler, which then ends the program.
    template <typename Remove>
    void RemoveAll(Remove remove) {
        for (auto& slot : slots_) {
            if (const char* path = slot.load())
                remove(path);
        }
    }

  private:
    std::atomic<const char*> slots_[8]{};
};

}  // namespace itfcode::platform
