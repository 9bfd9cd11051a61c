#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace hf {

// The number of threads that prepare work ahead of an in-order consumer: one per processor,
// at most eight; none on a single processor.
inline std::size_t preparingThreads() {
    const unsigned processors = std::thread::hardware_concurrency();
    return processors <= 1 ? 0 : std::min(8u, processors);
}

// Runs prepare(i) for every i in 0 .. n-1 on `threads` worker threads and hands each result to
// consume(i, work) on the calling thread, in the order of i. Workers take the items in batches
// of `batch` (one hand-over per batch, not per item) and stay at most `ahead` batches in front of
// the consumer, so no more than that many prepared batches are held at once. When consume
// returns false no further item is consumed; items already prepared are dropped (so prepare
// must leave nothing behind that only consume would undo). With no threads each item is
// prepared and consumed in turn on the calling thread. An exception of prepare reaches the
// caller when its item's turn comes.
template <typename Work, typename Prepare, typename Consume>
void runInOrder(std::size_t n, std::size_t threads, std::size_t batch, std::size_t ahead, Prepare&& prepare,
                Consume&& consume) {
    batch = std::max<std::size_t>(batch, 1);
    const std::size_t batches = (n + batch - 1) / batch;
    if (threads == 0 || batches < 2) {
        for (std::size_t i = 0; i < n; ++i) {
            Work work = prepare(i);
            if (!consume(i, work)) return;
        }
        return;
    }
    ahead = std::max<std::size_t>(ahead, 1);
    struct Slot {
        std::vector<Work> works;
        std::exception_ptr failure;  // of the item after the last one in works
        bool ready = false;
    };
    std::vector<Slot> slots(ahead);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;      // the next batch a worker takes
    std::size_t consumed = 0;  // batches handed to consume so far
    bool stop = false;

    auto worker = [&] {
        for (;;) {
            std::size_t b;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || next >= batches || next < consumed + ahead; });
                if (stop || next >= batches) return;
                b = next++;
            }
            std::vector<Work> works;
            std::exception_ptr failure;
            const std::size_t end = std::min(n, (b + 1) * batch);
            works.reserve(end - b * batch);
            try {
                for (std::size_t i = b * batch; i < end; ++i) works.push_back(prepare(i));
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::lock_guard lock(mutex);
                Slot& slot = slots[b % ahead];
                slot.works = std::move(works);
                slot.failure = failure;
                slot.ready = true;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < std::min(threads, batches); ++t) workers.emplace_back(worker);

    auto finish = [&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        for (std::thread& t : workers) t.join();
    };
    try {
        for (std::size_t b = 0; b < batches; ++b) {
            Slot taken;
            {
                std::unique_lock lock(mutex);
                Slot& slot = slots[b % ahead];
                changed.wait(lock, [&] { return slot.ready; });
                taken = std::move(slot);
                slot = Slot{};
                consumed = b + 1;
            }
            changed.notify_all();
            bool goOn = true;
            for (std::size_t k = 0; k < taken.works.size() && goOn; ++k) goOn = consume(b * batch + k, taken.works[k]);
            if (goOn && taken.failure) std::rethrow_exception(taken.failure);
            if (!goOn) break;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

}  // namespace hf
