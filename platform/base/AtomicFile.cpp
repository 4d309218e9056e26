/*
 * Implements the atomic save declared in the header. Every file operation goes through a
 * replaceable table of calls, so a test can make any single step fail. Both WriteAll and
 * SaveFileAtomically reach the system only through g_calls.
 */
#include "platform/base/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace plat {

int SaveFileCalls::Open(const char* path, int flags, unsigned mode) { return ::open(path, flags, mode); }

std::ptrdiff_t SaveFileCalls::Write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

int SaveFileCalls::Fsync(int fd) { return ::fsync(fd); }

int SaveFileCalls::Close(int fd) { return ::close(fd); }

int SaveFileCalls::Rename(const char* from, const char* to) { return std::rename(from, to); }

int SaveFileCalls::Unlink(const char* path) { return ::unlink(path); }

namespace {

SaveFileCalls g_systemCalls;
// This starts at the real calls, and SetSaveFileCalls replaces it.
SaveFileCalls* g_calls = &g_systemCalls;

// Writes everything, retrying short writes and interrupted calls.
bool WriteAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const std::ptrdiff_t n = g_calls->Write(fd, p, left);
        // An interrupted write is retried with the same bytes, and a write of zero bytes counts as
        // a failure, so the loop cannot spin forever.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

SaveFileCalls* SetSaveFileCalls(SaveFileCalls* calls)
{
    // The real calls are returned as nullptr, so a guard that restores nullptr gets the real calls
    // back.
    SaveFileCalls* previous = g_calls == &g_systemCalls ? nullptr : g_calls;
    g_calls = calls ? calls : &g_systemCalls;
    return previous;
}

SaveResult SaveFileAtomically(const std::string& path, std::string_view bytes)
{
    // The folder of the target, so that the rename never crosses file systems.
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    // O_EXCL makes creation fail when a file of this name already exists, for example one left by
    // an earlier run with the same process id. That case is reported as CannotCreate, and the
    // existing file is not removed.
    const int fd = g_calls->Open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return SaveResult::CannotCreate;
    bool ok = WriteAll(fd, bytes);
    ok = ok && g_calls->Fsync(fd) == 0;
    // Some file systems report a failed write only here.
    ok = g_calls->Close(fd) == 0 && ok;
    // The rename runs only when every earlier step succeeded, so a failed save never replaces the
    // target.
    ok = ok && g_calls->Rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        g_calls->Unlink(tmp.c_str());
        return SaveResult::WriteFailed;
    }
    return SaveResult::Saved;
}

} // namespace plat
