#include "plugin/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reverb
{
namespace
{
// An open regular file, read through its descriptor: whatever replaces the
// path after the check is never read.
class RegularFileStream final : public juce::InputStream
{
public:
    RegularFileStream (int descriptor, juce::int64 size) : fd (descriptor), length (size) {}
    ~RegularFileStream() override { ::close (fd); }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        newPosition = juce::jlimit ((juce::int64)0, length, newPosition);
        if (::lseek (fd, (off_t)newPosition, SEEK_SET) < 0)
            return false;
        position = newPosition;
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        auto* out = static_cast<char*> (destination);
        int done = 0;
        while (done < maxBytes)
        {
            const auto got = ::read (fd, out + done, (size_t)(maxBytes - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += (int)got;
        }
        position += done;
        return done;
    }

private:
    int fd;
    juce::int64 length;
    juce::int64 position = 0;
};
} // namespace

bool isRegularFile (const juce::File& file) { return isRegularFile (file.getFullPathName().toStdString()); }

std::unique_ptr<juce::InputStream> openRegularFile (const juce::File& file)
{
    return openRegularFile (file.getFullPathName().toStdString());
}

bool isRegularFile (const std::string& path)
{
    struct stat info
    {};
    return ::stat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode);
}

std::unique_ptr<juce::InputStream> openRegularFile (const std::string& path)
{
    // Non-blocking, so that opening a FIFO returns at once; the check below
    // then refuses it. A regular file reads the same either way.
    const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;

    struct stat info
    {};
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        return nullptr;
    }
    return std::make_unique<RegularFileStream> (fd, (juce::int64)info.st_size);
}

} // namespace reverb
