#include "tests/support/real_firmware.h"

#include "tests/target/set_variables.h"

namespace {

const path edk2_folder = "/usr/share/AAVMF";
const path u_boot = "/usr/lib/u-boot/qemu_arm/u-boot.bin";

}  // namespace

edk2_machine::edk2_machine(const bytes& variables)
    : variables_(
          put_file("variables", variables.empty() ? read_file(edk2_folder / "AAVMF32_VARS.fd") : variables)) {
  add_options(
      {"-drive", "if=pflash,format=raw,readonly=on,file=" + (edk2_folder / "AAVMF32_CODE.fd").string()});
  add_options({"-drive", "if=pflash,format=raw,file=" + variables_.string()});
}

void edk2_machine::start_image(const bytes& file, const std::string& options) {
  add_options({"-kernel", put_file("image", file), "-append", options});
}

void edk2_machine::start_shell(const std::string& script, const std::map<std::string, bytes>& files) {
  const path disk = put_file("disk/startup.nsh", bytes_of("fs0:\n" + script + "\n")).parent_path();
  for (const auto& [name, contents] : files) write_file(disk / name, contents);
  add_options({"-drive", "if=none,id=disk,format=raw,readonly=on,file=fat:" + disk.string()});
  add_options({"-device", "virtio-blk-device,drive=disk"});

  console().expect("any other key to continue");
  console().send(" ");
}

bytes store_with(const std::vector<stored_variable>& variables) {
  edk2_machine qemu;
  uint32_t address = variable_orders_address;
  for (const stored_variable& variable : variables) {
    variable_order order{.vendor = variable.vendor,
                         .attributes = variable.attributes,
                         .size = static_cast<uint32_t>(variable.value.size())};
    variable.name.copy(order.name, std::size(order.name) - 1);
    std::copy_n(variable.value.begin(), std::min(variable.value.size(), sizeof order.value), order.value);

    bytes encoded;
    append(encoded, order);
    qemu.write(address, encoded);
    address += sizeof order;
  }

  // Linked in front of the image's own entry point, this one takes its place.
  const boot_image program(
      {0}, {ARM_BUILD_DIR "/tests/target/libset_variables.a", "-Wl,--undefined=start_from_uefi"});
  qemu.start_image(program.file);
  if (qemu.console().finish() != 0) {
    throw std::runtime_error("setting variables failed:\n" + qemu.console().output());
  }
  return qemu.variables();
}

void start_from_u_boot(machine& qemu, const boot_image& image, const std::string& options) {
  constexpr uint32_t address = 0x48000000;
  qemu.write(address, image.file);
  qemu.add_options({"-bios", u_boot});

  const std::string commands[] = {"setenv bootargs " + options,
                                  "bootefi " + hex(address) + ":" + hex(image.file.size())};
  qemu.console().expect("Hit any key to stop autoboot");
  qemu.console().send(" ");
  for (const std::string& line : commands) {
    qemu.console().expect("=> ");
    qemu.console().send(line + "\n");
  }
}
