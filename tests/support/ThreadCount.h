#pragma once

// The threads of this process now, for tests that a worker is not started twice.

#include <dirent.h>

namespace test_support
{
inline int threadCount()
{
    int count = 0;
    if (auto* folder = opendir ("/proc/self/task"))
    {
        while (auto* item = readdir (folder))
            count += item->d_name[0] != '.';
        closedir (folder);
    }
    return count;
}
} // namespace test_support
