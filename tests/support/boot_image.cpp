#include "tests/support/boot_image.h"

#include <random>
#include <sstream>

// Builds the images that the tests run. demo_kernel grows a kernel, and the boot_image constructor
// hands it to the make_image script in a scratch folder, reads back the image, and fills symbols_
// from nm's listing of the ELF file beside it. Symbol lookups answer from that table and throw for
// a name the image lacks.
bytes target_program(const std::string& name) { return read_file(path(ARM_BUILD_DIR) / (name + ".bin")); }

bytes demo_kernel(size_t size) {
  bytes kernel = target_program("demo/demo");
  if (size == 0) return kernel;
  if (size < kernel.size()) throw std::length_error("smaller than the demo kernel");

  // Calls, for the branch filter to convert, between runs repeated from anywhere earlier.
  std::mt19937 random(1);
  // Negating the unsigned size modulo 4 gives the padding: 10 bytes need 2 more. The calls that
  // follow have to be word-aligned.
  kernel.resize(kernel.size() + -kernel.size() % 4);
  while (kernel.size() < size) {
    append(kernel, static_cast<uint32_t>(0xEB000000 | random() % 0x1000000));
    const size_t run_length = 4 * (random() % 60);
    // The start is below kernel.size() - run_length, so the run ends inside what is there; a run
    // is at most 236 bytes.
    append(kernel, slice(kernel, 4 * (random() % ((kernel.size() - run_length) / 4)), run_length));
  }
  kernel.resize(size);
  return kernel;
}

command make_image_command(const path& kernel, const path& image, const command& link_arguments) {
  command result{PROJECT_DIR "/scripts/make_image.py",
                 "--objects",
                 ARM_BUILD_DIR,
                 "--elf",
                 image.string() + ".elf",
                 kernel,
                 image};
  for (const std::string& argument : link_arguments) result.push_back("--link-with=" + argument);
  return result;
}

boot_image::boot_image(bytes kernel_bytes, const command& link_arguments) : kernel(std::move(kernel_bytes)) {
  const scratch_folder scratch;
  run(make_image_command(scratch.put("kernel", kernel), scratch / "image", link_arguments));
  file = read_file(scratch / "image");

  std::istringstream listing(run({"arm-none-eabi-nm", "--format=posix", scratch / "image.elf"}));
  for (std::string line; getline(listing, line);) {
    std::string name, type;
    symbol entry{};
    std::istringstream(line) >> name >> type >> std::hex >> entry.address >> entry.size;
    symbols_[name] = entry;
  }
}

uint32_t boot_image::moved_address(uint32_t load_address, uint32_t destination) const {
  // This has to agree with the startup code's own sums. The copy begins at check_overlap_and_move
  // rounded down to 32 bytes, and lands at the kernel's end plus 0x900, rounded down to 256: for
  // 0x20000 bytes at 0x40008000 that is 0x40028900.
  const uint32_t new_base = (destination + static_cast<uint32_t>(kernel.size()) + 0x900) & ~255u;
  const uint32_t source = (load_address + (*this)["check_overlap_and_move"]) & ~31u;
  return load_address + (new_base - source);
}

void boot_image::claim_kernel_size(size_t size) {
  kernel.resize(size);
  set_word(file, (*this)["decompressed_size_word"], static_cast<uint32_t>(size));
}

const boot_image::symbol& boot_image::symbol_named(const std::string& name) const {
  const auto found = symbols_.find(name);
  if (found == symbols_.end()) throw std::out_of_range("the image has no symbol " + name);
  return found->second;
}
