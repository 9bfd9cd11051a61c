// Work prepared on threads and handed over in order: the order, the bound on work held ahead, an
// early stop and a failure of the preparation, with and without threads.
#include "base/ordered_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace hf {
namespace {

struct Case {
    std::size_t n, threads, batch, ahead;
};

const Case kCases[] = {
    {0, 3, 4, 2}, {1, 3, 4, 2}, {7, 0, 4, 2}, {7, 1, 1, 1}, {100, 2, 1, 8}, {100, 3, 16, 8}, {1000, 8, 5, 3},
};

TEST(OrderedPipeline, EveryItemConsumedOnceInOrder) {
    for (const Case& c : kCases) {
        std::vector<std::size_t> seen;
        runInOrder<std::size_t>(
            c.n, c.threads, c.batch, c.ahead, [](std::size_t i) { return i * i; },
            [&](std::size_t i, std::size_t& square) {
                EXPECT_EQ(square, i * i);
                seen.push_back(i);
                return true;
            });
        std::vector<std::size_t> expected(c.n);
        for (std::size_t i = 0; i < c.n; ++i) expected[i] = i;
        EXPECT_EQ(seen, expected) << c.n << " items on " << c.threads << " threads";
    }
}

// Prepared but not yet consumed never exceeds what the workers may hold: their batches ahead
// plus the batch each is working on, plus the batch being consumed.
TEST(OrderedPipeline, WorkHeldAheadStaysBounded) {
    for (const Case& c : kCases) {
        if (c.threads == 0) continue;
        std::atomic<long> prepared{0};
        long consumed = 0, most = 0;
        runInOrder<int>(
            c.n, c.threads, c.batch, c.ahead,
            [&](std::size_t) {
                ++prepared;
                return 0;
            },
            [&](std::size_t, int&) {
                most = std::max(most, prepared.load() - consumed);
                ++consumed;
                return true;
            });
        EXPECT_LE(most, static_cast<long>((c.ahead + 1) * c.batch)) << c.n << " items on " << c.threads << " threads";
    }
}

TEST(OrderedPipeline, StopsWhereTheConsumerSays) {
    for (std::size_t threads : {0u, 1u, 4u}) {
        std::vector<std::size_t> seen;
        runInOrder<int>(
            500, threads, 7, 4, [](std::size_t) { return 0; },
            [&](std::size_t i, int&) {
                seen.push_back(i);
                return i != 123;
            });
        ASSERT_EQ(seen.size(), 124u) << threads << " threads";
        EXPECT_EQ(seen.back(), 123u);
    }
}

// A failure of one item's preparation reaches the caller at its turn, after every item before it.
TEST(OrderedPipeline, FailureArrivesAtItsTurn) {
    for (std::size_t threads : {0u, 2u, 5u}) {
        std::size_t consumed = 0;
        EXPECT_THROW(runInOrder<int>(
                         300, threads, 8, 3,
                         [](std::size_t i) {
                             if (i == 77) throw std::runtime_error("item 77");
                             return 0;
                         },
                         [&](std::size_t, int&) {
                             ++consumed;
                             return true;
                         }),
                     std::runtime_error);
        EXPECT_EQ(consumed, 77u) << threads << " threads";
    }
}

}  // namespace
}  // namespace hf
