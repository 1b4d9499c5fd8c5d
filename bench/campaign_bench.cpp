/*
 * Builds a synthetic campaign file and times a child process from start to exit. The writer
 * carries each force's remaining strength from one battle to the next, so later battles open with
 * the figures earlier ones closed on. The timer is independent of it: it forks, execs and waits,
 * and turns anything but a clean exit into an exception.
 */
#include "campaign_bench.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tarnwick::bench {

void writeCampaign(const std::string& path, int battles, int forces) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "tarnwick-campaign 1\n";
  std::vector<int> left(static_cast<size_t>(forces), 100000);
  for (int b = 0; b < battles; ++b) {
    const std::string id = "bench-" + std::to_string(b);
    // Pairs walk round the forces, which must number at least one: with 5, battle 0 takes 0 and 1,
    // battle 2 takes 4 and 0.
    const int one = (2 * b) % forces, two = (2 * b + 1) % forces;
    int s1 = left[static_cast<size_t>(one)], s2 = left[static_cast<size_t>(two)];
    const int start1 = s1, start2 = s2;
    out << "battle " << id << " 2027-01-03 20:15 20:01:02.03 3\n";
    // Held back because the side lines precede the exchanges yet carry the strengths left after
    // them: 100000 ends at 99991 for side 1.
    std::string exchanges;
    for (int x = 1; x <= 3; ++x) {
      const int c1 = 3, c2 = 2;
      exchanges += "exchange " + id + ' ' + std::to_string(x) + (x == 2 ? " open " : " close ") + std::to_string(s1) +
                   " 9.873418 " + std::to_string(c1) + ' ' + std::to_string(s1 - c1) + ' ' + std::to_string(s2) +
                   " 6.25 " + std::to_string(c2) + ' ' + std::to_string(s2 - c2) + '\n';
      s1 -= c1;
      s2 -= c2;
    }
    out << "side " << id << " 1 CCSM " << start1 << ' ' << s1 << " Force of the north " << one << '\n'
        << "side " << id << " 2 IONU " << start2 << ' ' << s2 << " Force of the north " << two << '\n'
        << exchanges << "end " << id << " 0\n";
    left[static_cast<size_t>(one)] = s1;
    left[static_cast<size_t>(two)] = s2;
  }
}

double millisecondsToRun(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // execv needs a null-terminated array; the pointers borrow from argv's strings.
  args.push_back(nullptr);
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::execv(args[0], args.data());
    // Reached only if execv fails; _exit skips the parent's inherited exit handlers and stdio
    // buffers.
    _exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const auto ended = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " " + argv[1] + " failed");
  return std::chrono::duration<double, std::milli>(ended - started).count();
}

}  // namespace tarnwick::bench
