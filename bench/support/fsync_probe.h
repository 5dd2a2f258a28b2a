// What a store write costs on this machine just now: ten small writes with fsync in a folder
// (a commit of the per-user store waits for the file system's journal, which first writes out
// the dirty data queued before it), and the system's dirty data. The installer searches'
// benchmarks print it beside each run, so that a slow run's store writes can be told apart
// from its network part.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace ps::bench {

struct FsyncProbe {
  double medianMs = 0, slowestMs = 0;
  long dirtyMb = 0;
};

// Ten small writes with fsync in the store's folder, and the system's dirty data (MB).
inline FsyncProbe ProbeFsync(const std::string& folder) {
  FsyncProbe probe;
  const std::string path = folder + "/fsync-probe";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::vector<double> ms;
  const std::string page(4096, 'p');
  for (int i = 0; fd >= 0 && i < 10; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (write(fd, page.data(), page.size()) < 0 || fsync(fd) != 0) break;
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  if (fd >= 0) close(fd);
  unlink(path.c_str());
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) {
    probe.medianMs = ms[ms.size() / 2];
    probe.slowestMs = ms.back();
  }
  std::ifstream meminfo("/proc/meminfo");
  for (std::string name; meminfo >> name;) {
    long kb = 0;
    meminfo >> kb;
    if (name == "Dirty:") probe.dirtyMb = kb / 1024;
    meminfo.ignore(64, '\n');
  }
  return probe;
}

}  // namespace ps::bench
