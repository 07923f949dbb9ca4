// Other programs. Each has a time limit and never outlives its owner; a missing one is an error.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

using command = std::vector<std::string>;

class process {
 public:
  explicit process(const command& arguments, std::chrono::seconds time_limit = std::chrono::seconds(300));
  process(const process&) = delete;
  ~process();

  void send(std::string_view input);

  // Waits for `text`, and returns what came between the previous match and it.
  std::string expect(std::string_view text);

  // Waits for the end, and returns the exit status.
  int finish();

  // Standard output and standard error so far.
  const std::string& output() const { return output_; }

 private:
  bool read_more();
  [[noreturn]] void give_up(const std::string& why) const;

  std::string name_;
  std::chrono::steady_clock::time_point deadline_;
  pid_t pid_;
  int to_child_;
  int from_child_;
  std::string output_;
  size_t matched_ = 0;
};

struct outcome {
  int status;
  std::string output;
};

outcome try_run(const command& arguments);

// The output of a command that has to succeed.
std::string run(const command& arguments);
