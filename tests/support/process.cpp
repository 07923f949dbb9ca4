/*
 * Runs a child program with pipes to its input and from its joined output and error streams, under
 * one deadline set at construction. `read_more` collects the output and enforces the deadline, and
 * `expect` and `finish` loop over it. `finish` reaps the child; the destructor kills and reaps one
 * that was not finished.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

using namespace std::chrono;

process::process(const command& arguments, seconds time_limit)
    : name_(arguments.at(0)), deadline_(steady_clock::now() + time_limit) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int input[2], output[2];
  // The child's spare pipe ends close at exec, while the dup2 copies stay open. Otherwise the
  // child would hold the write end of its own input and never see it end.
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) give_up("got no pipes");
  pid_ = fork();
  if (pid_ < 0) give_up("could not be forked");
  if (pid_ == 0) {
    // Parent and child both set the group, so it exists whichever runs first. The destructor
    // signals the whole group, which takes in the child's own children.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    dup2(output[1], STDERR_FILENO);
    execvp(argv[0], argv.data());
    perror(argv[0]);
    // _exit keeps the forked copy from running the parent's exit handlers.
    _exit(127);
  }
  setpgid(pid_, pid_);
  close(input[0]);
  // While the parent held this end, reading the output would never reach its end.
  close(output[1]);
  to_child_ = input[1];
  from_child_ = output[0];
}

process::~process() {
  if (pid_ != 0) {
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(to_child_);
  close(from_child_);
}

void process::send(std::string_view input) {
  // A write to an ended child then returns an error and doesn't kill the caller.
  signal(SIGPIPE, SIG_IGN);
  if (write(to_child_, input.data(), input.size()) != std::ssize(input)) give_up("took no input");
}

std::string process::expect(std::string_view text) {
  size_t found;
  while ((found = output_.find(text, matched_)) == std::string::npos) {
    if (!read_more()) give_up("ended without printing \"" + std::string(text) + '"');
  }
  std::string before = output_.substr(matched_, found - matched_);
  matched_ = found + text.size();
  return before;
}

int process::finish() {
  while (read_more()) {
  }
  int status;
  waitpid(pid_, &status, 0);
  // Zero tells the destructor that the child is reaped; its number may by then belong to another
  // process.
  pid_ = 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool process::read_more() {
  const auto left = duration_cast<milliseconds>(deadline_ - steady_clock::now()).count();
  pollfd wanted{.fd = from_child_, .events = POLLIN};
  // Waiting only for what is left of the deadline keeps a chatty child from extending it.
  if (left <= 0 || poll(&wanted, 1, static_cast<int>(left)) == 0) give_up("ran out of time");

  char buffer[4096];
  const ssize_t size = read(from_child_, buffer, sizeof buffer);
  if (size > 0) output_.append(buffer, static_cast<size_t>(size));
  return size > 0;
}

void process::give_up(const std::string& why) const {
  constexpr size_t shown = 6000;
  throw std::runtime_error(name_ + " " + why + ". The end of its output:\n" +
                           output_.substr(output_.size() - std::min(output_.size(), shown)));
}

outcome try_run(const command& arguments) {
  process child(arguments);
  const int status = child.finish();
  return {status, child.output()};
}

std::string run(const command& arguments) {
  const outcome result = try_run(arguments);
  if (result.status != 0) throw std::runtime_error(arguments[0] + " failed:\n" + result.output);
  return result.output;
}
