// measure: one run of a command, timed and weighed from outside by the kernel's own
// accounting of the finished child: wall seconds (steady clock around start and reaping),
// CPU seconds (user + system) and peak resident memory in MiB.
//   measure INPUT_FILE COMMAND [ARG...]
// The command reads INPUT_FILE on standard input; its output goes to /dev/null. Prints
// "wall_s CPU_S PEAK_MIB EXIT_CODE" on one line.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: measure INPUT_FILE COMMAND [ARG...]\n");
    return 2;
  }
  const int input = open(argv[1], O_RDONLY | O_CLOEXEC);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (input < 0 || null < 0) {
    std::perror("measure");
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("measure: fork");
    return 1;
  }
  if (child == 0) {
    dup2(input, 0);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("measure: wait4");
    return 1;
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.4f %.4f %.1f %d\n", wall, cpu, static_cast<double>(usage.ru_maxrss) / 1024.0,
              code);
  return 0;
}
