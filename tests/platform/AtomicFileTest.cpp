/*
 * Tests that an atomic save either replaces the target whole or leaves its earlier bytes
 * untouched. A FaultyCalls object, installed for one save through ScopedSaveFileCalls, passes each
 * open, write, fsync, close and rename on to the base SaveFileCalls. It can instead make one
 * chosen step fail with a set errno, or cut writes short and interrupt some of them. Each table
 * row runs in a fresh temporary folder and checks the result code, the target's bytes, that only
 * the target remains and that opens and closes balance.
 */
#include "platform/base/AtomicFile.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace {

enum class Step { None, Open, Write, Fsync, Close, Rename };

// The real file calls, except that the chosen one fails. A failing close
// still releases the descriptor, as close does on Linux. With shortWrites,
// every write takes at most 3 bytes and every other one is interrupted.
class FaultyCalls : public plat::SaveFileCalls {
public:
    FaultyCalls(Step failing, bool shortWrites) : m_failing(failing), m_shortWrites(shortWrites) {}

    int Open(const char* path, int flags, unsigned mode) override
    {
        if (m_failing == Step::Open) return Fail(EACCES);
        const int fd = SaveFileCalls::Open(path, flags, mode);
        // Only descriptors actually returned are counted, so a failing open leaves both counters
        // at zero.
        if (fd >= 0) ++opened;
        return fd;
    }
    std::ptrdiff_t Write(int fd, const void* data, std::size_t size) override
    {
        if (m_failing == Step::Write) return Fail(ENOSPC);
        if (m_shortWrites) {
            // The counter includes interrupted calls, so the calls alternate: a 5-byte buffer
            // takes 3 bytes, then EINTR, then 2 bytes.
            if (++m_writes % 2 == 0) return Fail(EINTR);
            size = std::min<std::size_t>(size, 3);
        }
        return SaveFileCalls::Write(fd, data, size);
    }
    int Fsync(int fd) override { return m_failing == Step::Fsync ? Fail(EIO) : SaveFileCalls::Fsync(fd); }
    int Close(int fd) override
    {
        ++closed;
        // The real close runs before the injected EIO, so the descriptor is released and counted
        // even in the Close row.
        const int result = SaveFileCalls::Close(fd);
        return m_failing == Step::Close ? Fail(EIO) : result;
    }
    int Rename(const char* from, const char* to) override
    {
        return m_failing == Step::Rename ? Fail(EXDEV) : SaveFileCalls::Rename(from, to);
    }

    int opened = 0;
    int closed = 0;

private:
    static int Fail(int error)
    {
        // Setting errno lets the code under test read the chosen error as it would after a real
        // failure.
        errno = error;
        return -1;
    }

    Step m_failing;
    bool m_shortWrites;
    int m_writes = 0;
};

std::vector<std::string> Names(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

// Whatever step fails, the previous file keeps its bytes, no temporary file
// is left beside it and the descriptor that was opened is closed.
TEST(AtomicFile, AFailureAtAnyStepKeepsThePreviousFile)
{
    struct Row {
        const char* name;
        Step failing;
        bool shortWrites;
        plat::SaveResult expected;
    };
    const Row rows[] = {
        {"saved", Step::None, false, plat::SaveResult::Saved},
        {"saved through short and interrupted writes", Step::None, true, plat::SaveResult::Saved},
        {"open fails", Step::Open, false, plat::SaveResult::CannotCreate},
        {"write fails", Step::Write, false, plat::SaveResult::WriteFailed},
        {"fsync fails", Step::Fsync, false, plat::SaveResult::WriteFailed},
        {"close reports EIO", Step::Close, false, plat::SaveResult::WriteFailed},
        {"rename fails", Step::Rename, false, plat::SaveResult::WriteFailed},
    };
    using namespace std::string_literals;
    const std::string previous = "[Global]\nComPort=3\n";
    // The s literal keeps the bytes after the embedded NUL, and the 100 extra bytes force many
    // short writes.
    const std::string next = "[Global]\r\nComPort=7\0\xff\n"s + std::string(100, 'x');
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        qmtest::TempDir dir;
        const std::string target = dir.File("QM7150Q.INI");
        qmtest::WriteFile(target, previous);

        FaultyCalls calls(row.failing, row.shortWrites);
        {
            // The guard's scope ends before the checks below.
            plat::ScopedSaveFileCalls guard(calls);
            EXPECT_EQ(plat::SaveFileAtomically(target, next), row.expected);
        }
        const bool saved = row.expected == plat::SaveResult::Saved;
        EXPECT_EQ(qmtest::ReadFile(target), saved ? next : previous);
        // Any temporary file left behind would add a second name here.
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"QM7150Q.INI"});
        EXPECT_EQ(calls.closed, calls.opened);
    }
}
