// The machine rig: QEMU, with its RAM in a file that a test fills beforehand and reads afterwards.
#pragma once

#include <functional>
#include <optional>

#include "tests/support/boot_image.h"

struct board {
  std::string type;
  uint32_t ram_base;
  uint32_t ram_size = 512 << 20;
};

inline const board bare_board{"none", 0};
inline const board virt_board{"virt,highmem=off", 0x40000000};
inline const board virt_board_with_hyp{"virt,highmem=off,virtualization=on", 0x40000000};

// What the demo kernel printed: lines of a label and `key=value` pairs.
struct demo_report {
  std::string output;  // the firmware's and the image's too

  bool has(const std::string& label) const;
  std::string line(const std::string& label) const;
  std::string text(const std::string& label, const std::string& key) const;
  uint32_t number(const std::string& label, const std::string& key) const;
};

// The state in which tests/target/loader.S enters the image.
struct entry_state {
  uint32_t r0 = 0xBAD;
  uint32_t r1 = 0;
  uint32_t r2 = 0;
  uint32_t mode = 0;  // the CPSR's control field; 0 keeps the mode of the reset
  uint32_t pc = 0;
};

class machine {
 public:
  explicit machine(const board& kind = virt_board, const std::string& cpu = "cortex-a15");

  void add_options(const command& options);
  path put_file(const path& name, const bytes& contents) const { return scratch_.put(name, contents); }

  void write(uint32_t address, const bytes& contents);
  bytes read(uint32_t address, size_t size) const;

  // Puts the image at `address`, with rubbish where its variables, stack and heap will be.
  void load(const boot_image& image, uint32_t address);
  void enter_with(const entry_state& state);

  // Starts QEMU if need be. The process's input and output are the serial port.
  process& console();

  // Waits for the demo kernel to end QEMU, and checks that `image`'s kernel arrived whole and was
  // entered as a kernel must be.
  demo_report expect_boot(const boot_image& image);

  // Waits until the program counter satisfies `arrived`.
  void wait_for_pc(const std::function<bool(uint32_t)>& arrived);
  std::string ask_monitor(const std::string& question);

 private:
  scratch_folder scratch_;
  board board_;
  command command_;
  std::optional<process> qemu_;
  bool at_monitor_ = false;
};
