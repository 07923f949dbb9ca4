/*
 * Runs an image under QEMU and checks what the demo kernel reports. The guest's RAM is a file in
 * the scratch folder, so `write` and `read` reach it by ordinary file access. The constructor,
 * `add_options` and `enter_with` build up the command line, which `console` uses when it first
 * starts QEMU; options added after that have no effect. `expect_boot` lets QEMU end before it
 * looks at the report and the RAM.
 */
#include "tests/support/machine.h"

#include <gmock/gmock.h>

#include <fstream>
#include <thread>

namespace {

constexpr std::chrono::seconds time_limit(90);

size_t find_line(const std::string& output, const std::string& label) {
  // The newline and the spaces on both sides make this match a whole label at the start of a line,
  // not a part of a longer one.
  return output.find("\n  " + label + "  ");
}

uint32_t parse_number(const std::string& text, int base) {
  return static_cast<uint32_t>(std::stoull(text, nullptr, base));
}

}  // namespace

bool demo_report::has(const std::string& label) const {
  return find_line(output, label) != std::string::npos;
}

std::string demo_report::line(const std::string& label) const {
  if (!has(label)) throw std::runtime_error("no line \"" + label + "\" in:\n" + output);
  // The 3 steps over the newline and the two spaces before the label.
  const size_t begin = output.find_first_not_of(' ', find_line(output, label) + 3 + label.size());
  return output.substr(begin, output.find('\n', begin) - begin);
}

std::string demo_report::text(const std::string& label, const std::string& key) const {
  // The added space lets the first key match like the others, while `r0` still isn't found inside
  // `xr0=`.
  const std::string pairs = " " + line(label);
  const size_t found = pairs.find(" " + key + "=");
  if (found == std::string::npos) throw std::runtime_error("no " + key + " in \"" + pairs + '"');
  const size_t begin = found + key.size() + 2;
  // For the last pair find() returns npos, and the oversized length then means the rest of the
  // string.
  return pairs.substr(begin, pairs.find(' ', begin) - begin);
}

uint32_t demo_report::number(const std::string& label, const std::string& key) const {
  // Base 0 goes by the prefix, so "0x10" and "16" both give 16.
  return parse_number(text(label, key), 0);
}

machine::machine(const board& kind, const std::string& cpu) : board_(kind) {
  const path ram = scratch_.put("ram", {});
  std::filesystem::resize_file(ram, board_.ram_size);
  const std::string size = std::to_string(board_.ram_size >> 20) + "M";
  command_ = {"qemu-system-arm", "-M", board_.type + ",memory-backend=ram", "-cpu", cpu, "-m", size};
  // Without share=on the guest's stores would not reach the file, and `read` would miss them.
  add_options({"-object", "memory-backend-file,id=ram,share=on,size=" + size + ",mem-path=" + ram.string()});
  add_options({"-nic", "none", "-display", "none", "-serial", "mon:stdio", "-semihosting", "-no-reboot"});
}

void machine::add_options(const command& options) {
  command_.insert(command_.end(), options.begin(), options.end());
}

void machine::write(uint32_t address, const bytes& contents) {
  // Opening for input as well as output keeps the rest of the file; output alone would truncate
  // it.
  std::fstream ram(scratch_ / "ram", std::ios::binary | std::ios::in | std::ios::out);
  ram.seekp(address - board_.ram_base)
      .write(reinterpret_cast<const char*>(contents.data()), std::ssize(contents));
}

bytes machine::read(uint32_t address, size_t size) const {
  bytes contents(size);
  std::ifstream ram(scratch_ / "ram", std::ios::binary);
  ram.seekg(address - board_.ram_base).read(reinterpret_cast<char*>(contents.data()), std::ssize(contents));
  if (!ram) throw std::out_of_range(hex(address) + " is not in RAM");
  return contents;
}

void machine::load(const boot_image& image, uint32_t address) {
  // The fill has to come first. The file then covers its beginning, and the rest up to
  // pe_image_size stays 0xA5.
  write(address, bytes(image["pe_image_size"], 0xA5));
  write(address, image.file);
}

void machine::enter_with(const entry_state& state) {
  // The loader takes the last 4 KiB of RAM, from 0x5FFFF000 on the virt board. The five words of
  // `state` replace its bytes 4 to 23.
  const uint32_t address = board_.ram_base + board_.ram_size - 0x1000;
  bytes orders;
  append(orders, state);
  write(address, target_program("tests/target/loader"));
  write(address + 4, orders);
  add_options({"-device", "loader,cpu-num=0,addr=" + hex(address)});
}

process& machine::console() {
  if (!qemu_) qemu_.emplace(command_, time_limit);
  return *qemu_;
}

demo_report machine::expect_boot(const boot_image& image) {
  const int status = console().finish();
  demo_report report{console().output()};
  // Report lines are cut at the newline alone, so a carriage return would end up in a line's last
  // value.
  std::erase(report.output, '\r');

  EXPECT_EQ(status, 0) << report.output;
  EXPECT_EQ(report.number("entry", "r0"), 0u);
  EXPECT_THAT(report.line("caches"), testing::StartsWith("mmu=off data=off"));
  // EXPECT_TRUE keeps a mismatch from printing both kernels in full.
  EXPECT_TRUE(read(report.number("entry", "address"), image.kernel.size()) == image.kernel)
      << "the kernel's bytes differ";
  return report;
}

void machine::wait_for_pc(const std::function<bool(uint32_t)>& arrived) {
  // The loop has no limit of its own; the process's deadline ends it with an exception.
  for (;;) {
    const std::string registers = ask_monitor("info registers");
    if (arrived(parse_number(registers.substr(registers.find("R15=") + 4, 8), 16))) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string machine::ask_monitor(const std::string& question) {
  constexpr std::string_view prompt = "(qemu) ";
  // Only the first question sends Ctrl-A c, which switches QEMU's shared input and output from the
  // serial port to the monitor. Nothing switches it back.
  if (!std::exchange(at_monitor_, true)) {
    console().send("\001c");
    console().expect(prompt);
  }
  console().send(question + "\n");
  return console().expect(prompt);
}
