#include "launcher/child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ember::launcher {

namespace {

constexpr int kForwardedSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Enough of the end of standard error for a message box.
constexpr size_t kKeptBytes = 4096;

volatile sig_atomic_t g_child = 0;

void ForwardSignal(int signal) {
  if (g_child > 0) kill(pid_t(g_child), signal);
}

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed standard error must not stop the run
    data += n;
    size -= size_t(n);
  }
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartInChild(const char* program, const char* workDir, int errorPipe,
                               int reportPipe) {
  signal(SIGPIPE, SIG_DFL);
  for (int s : kForwardedSignals) signal(s, SIG_DFL);
  if (dup2(errorPipe, STDERR_FILENO) < 0 || chdir(workDir) != 0) {
    const int why = errno;
    ssize_t ignored = write(reportPipe, &why, sizeof why);
    (void)ignored;
    _exit(127);
  }
  char* const argv[] = {const_cast<char*>(program), nullptr};
  execv(program, argv);
  const int why = errno;
  ssize_t ignored = write(reportPipe, &why, sizeof why);
  (void)ignored;
  _exit(127);
}

// Passes what is waiting on the child's standard error through, keeping its end; false once
// the pipe is closed or empty.
bool RelayErrors(int fd, std::string& kept) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return n < 0 && errno == EINTR;
  WriteAll(STDERR_FILENO, buffer, size_t(n));
  kept.append(buffer, size_t(n));
  if (kept.size() > 2 * kKeptBytes) kept.erase(0, kept.size() - kKeptBytes);
  return true;
}

// Relays until the child has ended. Processes it started may hold the pipe open after it, so
// its end, not the pipe's, ends the wait; what it wrote before then is all read.
int WaitRelaying(pid_t child, int fd, std::string& kept) {
  int wstatus = 0;
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int events = poll(&ready, 1, 100);
    if (events > 0 && (ready.revents & POLLIN)) {
      RelayErrors(fd, kept);
      continue;
    }
    // Every writer gone: nothing more to relay, only the end to wait for.
    const bool closed = events > 0 && (ready.revents & (POLLHUP | POLLERR));
    const pid_t ended = waitpid(child, &wstatus, closed ? 0 : WNOHANG);
    if (ended == child || (ended < 0 && errno != EINTR)) break;
  }
  while (RelayErrors(fd, kept)) {
  }
  return wstatus;
}

}  // namespace

ChildEnd RunProgram(const std::string& program, const std::string& workDir,
                    const char* const* extraEnv) {
  ChildEnd end;
  for (const char* const* entry = extraEnv; entry && *entry; ++entry) {
    const std::string assignment = *entry;
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos) continue;
    setenv(assignment.substr(0, equals).c_str(), assignment.c_str() + equals + 1, 0);
  }

  // errors: the child's standard error; report: errno from a failed exec, closed by a good one.
  int errors[2], report[2];
  if (pipe2(errors, O_CLOEXEC) != 0) {
    end.startError = std::strerror(errno);
    return end;
  }
  if (pipe2(report, O_CLOEXEC) != 0) {
    end.startError = std::strerror(errno);
    close(errors[0]);
    close(errors[1]);
    return end;
  }
  // A reader of our standard error that goes away must not end the launcher mid-run.
  signal(SIGPIPE, SIG_IGN);
  struct sigaction forward {};
  forward.sa_handler = ForwardSignal;
  sigemptyset(&forward.sa_mask);
  for (int s : kForwardedSignals) sigaction(s, &forward, nullptr);

  const pid_t child = fork();
  if (child == 0) StartInChild(program.c_str(), workDir.c_str(), errors[1], report[1]);
  close(errors[1]);
  close(report[1]);
  if (child < 0) {
    end.startError = std::strerror(errno);
    close(errors[0]);
    close(report[0]);
    return end;
  }
  g_child = child;

  int execErrno = 0;
  ssize_t got;
  do got = read(report[0], &execErrno, sizeof execErrno);
  while (got < 0 && errno == EINTR);
  close(report[0]);
  fcntl(errors[0], F_SETFL, O_NONBLOCK);
  const int wstatus = WaitRelaying(child, errors[0], end.lastLines);
  close(errors[0]);
  g_child = 0;
  if (got == sizeof execErrno) {
    end.startError = std::strerror(execErrno);
    return end;
  }
  end.started = true;
  if (WIFSIGNALED(wstatus)) {
    end.signal = WTERMSIG(wstatus);
    end.status = 128 + end.signal;
  } else {
    end.status = WEXITSTATUS(wstatus);
  }
  end.lastLines = LastLines(end.lastLines, 12);
  return end;
}

std::string LastLines(const std::string& text, int maxLines) {
  size_t start = text.size();
  if (start > 0 && text[start - 1] == '\n') --start;
  for (int lines = 0; start > 0; --start) {
    if (text[start - 1] == '\n' && ++lines == maxLines) break;
  }
  return text.substr(start);
}

}  // namespace ember::launcher
