// EDK2 and U-Boot on the machine rig.
#pragma once

#include "tests/support/machine.h"
#include "uefi/api/base.h"

class edk2_machine : public machine {
 public:
  // `variables` is the store that an earlier run left; by default it is a fresh one.
  explicit edk2_machine(const bytes& variables = {});

  // Has the firmware start the file, with these load options.
  void start_image(const bytes& file, const std::string& options = "");

  // Has the firmware's shell run `script` on a FAT disk with these files.
  void start_shell(const std::string& script, const std::map<std::string, bytes>& files);

  bytes variables() const { return read_file(variables_); }

 private:
  path variables_;
};

struct stored_variable {
  std::u16string name;
  EFI_GUID vendor;
  uint32_t attributes;
  bytes value;
};

// An EDK2 variable store in which the firmware itself has set these.
bytes store_with(const std::vector<stored_variable>& variables);

// Types the commands that make U-Boot start the image as a UEFI application.
void start_from_u_boot(machine& qemu, const boot_image& image, const std::string& options);
