// Single instance and machine queries.
#include <gtest/gtest.h>

#include "host/sys/instance.h"
#include "host/sys/machine.h"

namespace {

TEST(InstanceLock, SecondHolderIsRefusedUntilReleased) {
    std::string path = ::testing::TempDir() + "/instance_test.lock";
    host::InstanceLock a, b;
    ASSERT_TRUE(a.Acquire(path));
    EXPECT_FALSE(b.Acquire(path)); // flock is per open file, so this models a second process
    a.Release();
    // The refused attempt leaves b usable: the same object gets the lock once a has let go.
    EXPECT_TRUE(b.Acquire(path));
}

// Available memory comes from MemAvailable, not MemFree. The virtual figures add swap to memory:
// 4096 + 2048 = 6144 kB in total, 1024 + 512 = 1536 kB available. The load is the share in use,
// (4096 - 1024) / 4096 = 75 percent.
TEST(Machine, MeminfoIsParsed) {
    host::sys::MemoryInfo m;
    ASSERT_TRUE(host::sys::ParseMeminfo("MemTotal:        4096 kB\nMemFree:  100 kB\nMemAvailable:    1024 kB\n"
                                        "SwapTotal:       2048 kB\nSwapFree:        512 kB\n",
                                        m));
    EXPECT_EQ(m.totalPhys, 4096u * 1024);
    EXPECT_EQ(m.availPhys, 1024u * 1024);
    EXPECT_EQ(m.totalVirtual, 6144u * 1024);
    EXPECT_EQ(m.availVirtual, 1536u * 1024);
    EXPECT_EQ(m.memoryLoad, 75u);
    EXPECT_FALSE(host::sys::ParseMeminfo("nothing here", m));
}

TEST(Machine, LiveQueriesAnswer) {
    host::sys::MemoryInfo m;
    EXPECT_TRUE(host::sys::QueryMemory(m));
    EXPECT_GT(m.totalPhys, 0u);
    uint64_t freeBytes = 0;
    EXPECT_TRUE(host::sys::QueryDiskFree("", freeBytes));
    auto os = host::sys::QueryOs();
    EXPECT_FALSE(os.name.empty());
    EXPECT_EQ(os.major, 6u);
    // The details are checked on x86-64 alone, where SSE2 belongs to the base instruction set and
    // the CPUID vendor text has 12 characters.
    auto cpu = host::sys::QueryCpu();
#if defined(__x86_64__)
    EXPECT_TRUE(cpu.present);
    EXPECT_EQ(cpu.vendor.size(), 12u);
    EXPECT_TRUE(cpu.sse2);
#endif
}

} // namespace
