/*
 * Lowers the process's file size limit and ignores SIGXFSZ, then restores both.
 */
#include "FileSizeLimit.h"

#include <csignal>

TFileSizeLimit::TFileSizeLimit(rlim_t bytes) : FSignal(std::signal(SIGXFSZ, SIG_IGN)) {
    FHeld = getrlimit(RLIMIT_FSIZE, &FSaved) == 0;
    rlimit lowered = FSaved;
    // The hard limit stays, so restoring needs no privilege.
    lowered.rlim_cur = bytes;
    FHeld = FHeld && setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

TFileSizeLimit::~TFileSizeLimit() {
    if (FHeld)
        setrlimit(RLIMIT_FSIZE, &FSaved);
    std::signal(SIGXFSZ, FSignal);
}
