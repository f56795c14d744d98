/*
 * Exercises the kernel's small list, its block pools and its random generator through what a
 * caller can observe: sizes, capacities, storage addresses, chunk counts and the number of live
 * objects. Pool chunks grow as 10, 20, 40 and 80 blocks, and the loop counts in the pool tests are
 * chosen around the running totals 10, 30 and 70. The two tests that start threads store their
 * results in locals and compare them only after the join.
 */
#include "TrelTestMain.h"
#include "boolean/KernelRandom.h"
#include "boolean/Pools.h"

#include <cstdlib>
#include <thread>
#include <vector>

using namespace trelbool;

namespace {
// Counts constructions and destructions, so a test can tell a pool that runs the destructor from
// one that merely takes the block back.
struct PooledRecord
{
    int value = 0;
    static int alive;
    PooledRecord() { ++alive; }
    ~PooledRecord() { --alive; }
};
int PooledRecord::alive = 0;

// Returns the values in the order for_each reaches them, which the tests expect to be newest
// first.
template<class Pool>
std::vector<int> visit(Pool &pool)
{
    std::vector<int> seen;
    pool.for_each([&](PooledRecord *r) { seen.push_back(r->value); });
    return seen;
}
} // namespace

class tst_KernelPools : public QObject
{
    Q_OBJECT
private slots:
    void shortVecGrowth_data();
    void shortVecGrowth();
    void shortVecRegrowWithinCapacity();
    void shortVecCopyAndErase();
    void shortVecNested();
    void memPoolChunks();
    void memPoolReusesFreedBlocks();
    void iterPoolOrder();
    void iterPoolClearKeepsChunks();
    void poolsPerThread();
    void idlePoolsGiveTheirChunksBack();
    void randomMatchesUnseededRand();
};

void tst_KernelPools::shortVecGrowth_data()
{
    QTest::addColumn<unsigned>("grownTo");
    QTest::addColumn<bool>("oneStep");
    QTest::addColumn<unsigned>("capacity");
    // A full list grows to the larger of twice its capacity and the size asked for: 12 gives
    // max(16, 12) = 16, while 40 gives max(16, 40) = 40. The literals carry a u because QFETCH
    // needs exactly the column's type.
    QTest::newRow("8 stays in its block") << 8u << false << 8u;
    QTest::newRow("9 by push_back doubles") << 9u << false << 16u;
    QTest::newRow("17 by push_back doubles twice") << 17u << false << 32u;
    QTest::newRow("40 at once takes 40") << 40u << true << 40u;
    QTest::newRow("12 at once doubles") << 12u << true << 16u;
}

void tst_KernelPools::shortVecGrowth()
{
    QFETCH(unsigned, grownTo);
    QFETCH(bool, oneStep);
    QFETCH(unsigned, capacity);
    ShortVec<int, 8> v;
    QCOMPARE(v.capacity(), 8u);
    if (oneStep) {
        v.resize(grownTo);
    } else {
        for (unsigned i = 0; i < grownTo; ++i)
            v.push_back(int(i));
        // Elements change storage whenever the capacity doubles, so every value is read back, not
        // just the size.
        for (unsigned i = 0; i < grownTo; ++i)
            QCOMPARE(v[i], int(i));
    }
    QCOMPARE(v.size(), grownTo);
    QCOMPARE(v.capacity(), capacity);
}

void tst_KernelPools::shortVecRegrowWithinCapacity()
{
    ShortVec<int, 8> v;
    for (int i = 0; i < 20; ++i)
        v.push_back(i);
    // Twenty pushes take the capacity from 8 through 16 to 32. Shrinking to 3 must keep that
    // storage, so the refill finds room and neither address nor capacity changes.
    const int *storage = v.data();
    const unsigned cap = v.capacity();
    v.resize(3);
    QCOMPARE(v.size(), 3u);
    for (int i = 3; i < 20; ++i)
        v.push_back(i);
    QCOMPARE(v.data(), storage);
    QCOMPARE(v.capacity(), cap);
    QCOMPARE(v[19], 19);

    // Inline: the block from the pool is the storage throughout.
    ShortVec<int, 8> w;
    const int *block = w.data();
    for (int i = 0; i < 8; ++i)
        w.push_back(i);
    w.resize(1);
    for (int i = 1; i < 8; ++i)
        w.push_back(i);
    QCOMPARE(w.data(), block);
}

void tst_KernelPools::shortVecCopyAndErase()
{
    ShortVec<int, 2> v;
    for (int i = 0; i < 5; ++i)
        v.push_back(i * 10);
    ShortVec<int, 2> copy(v);
    QCOMPARE(copy.size(), 5u);
    QCOMPARE(copy.capacity(), 5u); // exactly the size on the heap
    ShortVec<int, 2> small;
    small.push_back(7);
    ShortVec<int, 2> smallCopy(small);
    QCOMPARE(smallCopy.capacity(), 2u);
    QCOMPARE(smallCopy[0], 7);

    // Removal moves the last element into the slot.
    QVERIFY(copy.erase(10));
    // erase takes a value, not an index, and does not keep the order: 0, 10, 20, 30, 40 becomes 0,
    // 40, 20, 30.
    QCOMPARE(copy.size(), 4u);
    QCOMPARE(copy[1], 40);
    QVERIFY(!copy.erase(99));
    QCOMPARE(v.size(), 5u); // the original is untouched
    QCOMPARE(v[1], 10);
}

void tst_KernelPools::shortVecNested()
{
    // Element types that hold a ShortVec copy it deeply and survive moves.
    ShortVec<ShortVec<int, 2>, 2> outer;
    // List i holds i + 1 values starting at i * 100, so lists 0 and 1 fit inline and the others do
    // not. The outer list outgrows its own room of two meanwhile, which relocates both kinds.
    for (int i = 0; i < 6; ++i) {
        ShortVec<int, 2> inner;
        for (int k = 0; k <= i; ++k)
            inner.push_back(i * 100 + k);
        outer.push_back(inner);
    }
    ShortVec<ShortVec<int, 2>, 2> copy(outer);
    // Written after the copy was made: storage shared between the two would show -1 in copy[5][0]
    // instead of 500.
    outer[5][0] = -1;
    QCOMPARE(copy[5].size(), 6u);
    QCOMPARE(copy[5][0], 500);
    QCOMPARE(copy[3][3], 303);
}

void tst_KernelPools::memPoolChunks()
{
    MemPool<double> pool;
    QCOMPARE(pool.chunkCount(), 1u);
    QCOMPARE(pool.newestChunkSize(), 10u);
    // Ten blocks use up the first chunk exactly. The second adds 20 and so lasts through the 30th
    // block.
    for (int i = 0; i < 10; ++i)
        pool.alloc();
    QCOMPARE(pool.chunkCount(), 1u);
    pool.alloc(); // the 11th
    QCOMPARE(pool.chunkCount(), 2u);
    QCOMPARE(pool.newestChunkSize(), 20u);
    for (int i = 11; i < 30; ++i)
        pool.alloc();
    QCOMPARE(pool.chunkCount(), 2u);
    pool.alloc(); // the 31st
    QCOMPARE(pool.chunkCount(), 3u);
    QCOMPARE(pool.newestChunkSize(), 40u);
}

void tst_KernelPools::memPoolReusesFreedBlocks()
{
    MemPool<double> pool;
    double *a = pool.alloc();
    double *b = pool.alloc();
    QVERIFY(b == a + 1); // blocks in address order
    pool.free(a);
    QCOMPARE(pool.alloc(), a); // freed block comes back first
    // Together with a and b this makes ten live blocks, exactly one chunk. Without reuse of the
    // freed block it would be the eleventh taken and a second chunk would appear.
    for (int i = 0; i < 8; ++i)
        pool.alloc();
    QCOMPARE(pool.chunkCount(), 1u);
}

void tst_KernelPools::iterPoolOrder()
{
    // The counter is static and outlives each test, so it is reset before a pool is created.
    PooledRecord::alive = 0;
    {
        IterPool<PooledRecord> pool;
        PooledRecord *r1 = pool.alloc();
        r1->value = 1;
        PooledRecord *r2 = pool.alloc();
        r2->value = 2;
        PooledRecord *r3 = pool.alloc();
        r3->value = 3;
        QCOMPARE(visit(pool), (std::vector<int>{3, 2, 1}));
        QCOMPARE(pool.size(), 3u);
        pool.free(r2);
        QCOMPARE(visit(pool), (std::vector<int>{3, 1}));
        QCOMPARE(PooledRecord::alive, 2);
        pool.free(r3); // the newest
        QCOMPARE(visit(pool), (std::vector<int>{1}));
        // Freeing the record being visited is allowed.
        pool.alloc()->value = 4;
        // The callback gives up the record it was handed, so for_each must not depend on that
        // record once the callback returns.
        pool.for_each([&](PooledRecord *r) { pool.free(r); });
        QCOMPARE(pool.size(), 0u);
        QCOMPARE(PooledRecord::alive, 0);
        // Stays allocated, so that the end of the scope has a live record to destroy.
        pool.alloc();
    }
    QCOMPARE(PooledRecord::alive, 0); // destruction destroys the live records
}

void tst_KernelPools::iterPoolClearKeepsChunks()
{
    PooledRecord::alive = 0;
    IterPool<PooledRecord> pool;
    for (int i = 0; i < 15; ++i)
        pool.alloc();
    QCOMPARE(pool.chunkCount(), 2u);
    pool.clear();
    QCOMPARE(pool.size(), 0u);
    QCOMPARE(PooledRecord::alive, 0);
    QVERIFY(visit(pool).empty());
    for (int i = 0; i < 10; ++i)
        pool.alloc();
    QCOMPARE(pool.chunkCount(), 2u);
    for (int i = 0; i < 20; ++i) // all 30 blocks of both chunks are free again
        pool.alloc();
    QCOMPARE(pool.chunkCount(), 2u);
    pool.alloc();
    QCOMPARE(pool.chunkCount(), 3u);
}

void tst_KernelPools::poolsPerThread()
{
    // Each thread has its own ShortVec pool, so lists built on two threads at
    // once never share a free list.
    auto work = [](int seed, long long *sum) {
        long long s = 0;
        for (int round = 0; round < 2000; ++round) {
            // Fifty lists are built and dropped in each round, which keeps blocks moving through
            // the pool. Lengths run from 0 to 8 against an inline room of 4, so some lists also
            // move to the heap.
            std::vector<ShortVec<int, 4>> lists(50);
            for (int i = 0; i < 50; ++i)
                for (int k = 0; k < (i + round + seed) % 9; ++k)
                    lists[i].push_back(k);
            for (auto &l : lists)
                for (int x : l)
                    s += x;
        }
        *sum = s;
    };
    // All three runs use seed 0 and must reach the same sum; the last one runs alone and serves as
    // the reference. Each thread writes only its own total, which is read after the join, so no
    // lock is needed.
    long long a = 0, b = 0, c = 0;
    std::thread t1(work, 0, &a), t2(work, 0, &b);
    t1.join();
    t2.join();
    work(0, &c);
    QCOMPARE(a, c);
    QCOMPARE(b, c);
}

void tst_KernelPools::idlePoolsGiveTheirChunksBack()
{
    // On a thread of its own, so that the pools start empty.
    unsigned grown = 0, whileInUse = 0, afterwards = 0;
    bool busyRefused = false, idleReleased = false;
    std::vector<int> reused;
    std::thread([&] {
        using Vec = ShortVec<int, 4>;
        {
            std::vector<Vec> many(100);
            // A hundred lists take one block each; three chunks hold only 70, so a fourth is
            // needed.
            grown = Vec::pool().chunkCount(); // 10 + 20 + 40 + 80 blocks
            // This copy still holds a block after many is emptied. The inner scope ends its life
            // before the second release.
            Vec kept = many.front();
            many.clear();
            releaseIdlePools();
            whileInUse = Vec::pool().chunkCount();
        }
        releaseIdlePools();
        afterwards = Vec::pool().chunkCount();
        Vec fresh;
        for (int i = 0; i < 6; ++i)
            fresh.push_back(i);
        reused.assign(fresh.begin(), fresh.end());

        MemPool<double> pool;
        double *a = pool.alloc();
        for (int i = 0; i < 20; ++i)
            pool.alloc();
        // 21 blocks are out here, spread over chunks of 10 and 20.
        busyRefused = !pool.releaseIfIdle() && pool.chunkCount() == 2;
        pool.releaseAll();
        // The operands run left to right: the release first, then the count, then an allocation
        // that must hand out the first block of the chunk that was kept.
        idleReleased = pool.releaseIfIdle() && pool.chunkCount() == 1 && pool.alloc() == a;
    }).join();
    QCOMPARE(grown, 4u);
    QCOMPARE(whileInUse, 4u); // one list still lives: nothing goes
    QCOMPARE(afterwards, 1u);
    QCOMPARE(reused, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    QVERIFY(busyRefused);
    QVERIFY(idleReleased);
}

void tst_KernelPools::randomMatchesUnseededRand()
{
    // The kernel's generator gives the sequence of an unseeded rand().
    std::srand(1);
    KernelRandom random;
    // Both generators advance in step, so another rand() call inside the loop would shift the
    // comparison.
    for (int i = 0; i < 2000; ++i)
        QCOMPARE(random.next(), std::rand());
    std::srand(12345);
    KernelRandom seeded(12345);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(seeded.next(), std::rand());
}

// The class with Q_OBJECT lives in this source file, so moc's output has to be included after it.
TREL_TEST_GUILESS_MAIN(tst_KernelPools)
#include "tst_kernelpools.moc"
