#pragma once
// While it lives, no file of this process can be written past offset `bytes`: a write fails as on
// a full disk, also for root, who is not stopped by file permissions. The limit and the signal it
// would raise are restored on the way out.

#include <sys/resource.h>

#include <csignal>

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes = 0)
    {
        getrlimit(RLIMIT_FSIZE, &fSaved);
        fSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = fSaved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &fSaved);
        std::signal(SIGXFSZ, fSignal);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit fSaved{};
    void (*fSignal)(int) = SIG_DFL;
};
