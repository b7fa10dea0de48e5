#pragma once
// Failures of the file system provoked in a way root cannot bypass: a lowered soft limit of the
// process (file size, open files) for the life of the object. The hard limit stays, so the soft
// one goes back up when the object goes. Keep the scope to the one call under test.

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

class TResourceLimit {
public:
    TResourceLimit(int resource, rlim_t soft) : fResource(resource)
    {
        EXPECT_EQ(getrlimit(resource, &fSaved), 0);
        rlimit lowered = fSaved;
        lowered.rlim_cur = soft;
        EXPECT_EQ(setrlimit(resource, &lowered), 0);
    }
    ~TResourceLimit() { setrlimit(fResource, &fSaved); }
    TResourceLimit(const TResourceLimit&) = delete;
    TResourceLimit& operator=(const TResourceLimit&) = delete;

private:
    int fResource;
    rlimit fSaved{};
};

// Writes beyond `bytes` in any file fail with EFBIG, as on a full disk.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) : fLimit(RLIMIT_FSIZE, bytes)
    {
        // The default action of the signal ends the process; ignored, the write reports the error.
        fSavedHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~TFileSizeLimit() { std::signal(SIGXFSZ, fSavedHandler); }

private:
    TResourceLimit fLimit;
    void (*fSavedHandler)(int) = SIG_DFL;
};

// No file can be opened, whoever runs the test.
class TNoFileLimit {
public:
    TNoFileLimit() : fLimit(RLIMIT_NOFILE, 0) {}

private:
    TResourceLimit fLimit;
};
