// A wake pipe (the self-pipe trick): a byte written to it wakes a poll(2) on its read end, from
// another thread or from a signal handler.
#pragma once

#include <atomic>

namespace platform {

class WakePipe {
  public:
    // Makes the pipe the first time (non-blocking, closed in programs started); false when there
    // is none.
    bool Open();
    // The end to poll for reading; -1 while there is no pipe.
    int ReadEnd() const { return readEnd_.load(); }
    // Writes a byte, keeping errno; a full pipe already holds a wake-up. Safe in a signal handler.
    void Wake() const;
    // Reads every byte written so far.
    void Drain() const;

  private:
    // Lock-free atomics: a signal handler may wake the pipe while another thread opens it.
    std::atomic<int> readEnd_{-1};
    std::atomic<int> writeEnd_{-1};
};

}  // namespace platform
