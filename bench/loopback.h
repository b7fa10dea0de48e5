#pragma once
// Raw socket helpers of the baselines: the loopback ping-pongs the benchmarks compare against.

#include <sys/types.h>
#include <unistd.h>

// Reads exactly `size` bytes; false when the peer closed or the read failed.
inline bool ReadExactly(int fd, char* buffer, int size)
{
    for (int got = 0; got < size;) {
        const ssize_t r = ::read(fd, buffer + got, size_t(size - got));
        if (r <= 0)
            return false;
        got += int(r);
    }
    return true;
}
