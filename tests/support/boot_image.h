// Images around kernels of the tests' choosing, made by the same script as a user's.
#pragma once

#include <map>

#include "tests/support/files.h"
#include "tests/support/process.h"

// A raw program of the cross build, by its path there.
bytes target_program(const std::string& name);

// The demo kernel, grown to `size` bytes with ballast that compresses as code does.
bytes demo_kernel(size_t size = 0);

command make_image_command(const path& kernel, const path& image, const command& link_arguments = {});

class boot_image {
 public:
  explicit boot_image(bytes kernel_bytes = demo_kernel(), const command& link_arguments = {});

  // A symbol's offset in the image.
  uint32_t operator[](const std::string& name) const { return symbol_named(name).address; }
  uint32_t end_of(const std::string& name) const { return (*this)[name] + symbol_named(name).size; }

  // Where the image at `load_address` is after moving clear of a kernel at `destination`: the address
  // of its offset 0, although the copy leaves its first bytes out.
  uint32_t moved_address(uint32_t load_address, uint32_t destination) const;

  // Makes the size word and `kernel` say `size`. The compressed stream stays as it is.
  void claim_kernel_size(size_t size);

  bytes kernel;
  bytes file;

 private:
  struct symbol {
    uint32_t address;
    uint32_t size;
  };
  const symbol& symbol_named(const std::string& name) const;

  std::map<std::string, symbol> symbols_;
};
