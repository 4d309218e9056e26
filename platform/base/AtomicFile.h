#pragma once
// Saving a whole file so that a failure never destroys the previous one: the
// bytes go to a temporary file in the target's folder; every write, the
// flush to the disk and the close are checked, and only then is the
// temporary file renamed over the target. On any failure the temporary file
// is removed and the target is left exactly as it was.
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

enum class SaveResult {
    Saved,
    CannotCreate,  // the temporary file could not be created
    WriteFailed,   // a write, the flush, the close or the rename failed
};

SaveResult SaveFileAtomically(const std::string& path, std::string_view bytes);

// The file calls SaveFileAtomically makes. Each has the arguments and the
// result of the system call of the same name (-1 and errno on failure); this
// class makes the real calls. Tests derive from it to make one call fail,
// for example a close that reports a write error only then, as network file
// systems do.
class SaveFileCalls {
public:
    virtual ~SaveFileCalls() = default;
    virtual int Open(const char* path, int flags, unsigned mode);
    virtual std::ptrdiff_t Write(int fd, const void* data, std::size_t size);
    virtual int Fsync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    virtual int Unlink(const char* path);
};

// Installs the file calls (nullptr restores the real ones); returns the
// previous ones (nullptr when they were the real ones).
SaveFileCalls* SetSaveFileCalls(SaveFileCalls* calls);

// Installs file calls for the lifetime of the guard (tests).
class ScopedSaveFileCalls {
public:
    explicit ScopedSaveFileCalls(SaveFileCalls& calls) : m_previous(SetSaveFileCalls(&calls)) {}
    ~ScopedSaveFileCalls() { SetSaveFileCalls(m_previous); }
    ScopedSaveFileCalls(const ScopedSaveFileCalls&) = delete;
    ScopedSaveFileCalls& operator=(const ScopedSaveFileCalls&) = delete;

private:
    SaveFileCalls* m_previous;
};

} // namespace plat
