// The UEFI road on real firmware.
#include <gmock/gmock.h>

#include "arm/bits.h"
#include "tests/support/device_tree.h"
#include "tests/support/real_firmware.h"
#include "uefi/api/system_table.h"

namespace {

using testing::HasSubstr;
using testing::Not;

std::string tree_of(const machine& qemu, const demo_report& report) {
  return decompile_tree(qemu.read(report.number("entry", "r2"), report.number("device tree", "size")));
}

// Finds the map as a kernel would, and checks it against the published record and the kernel's own place.
std::vector<EFI_MEMORY_DESCRIPTOR> runtime_regions_of(const machine& qemu, const demo_report& report) {
  const uint32_t start = report.number("memory map", "at") + 0x18;
  const uint32_t size = report.number("memory map", "size");
  const uint32_t stride = report.number("memory map", "descriptor_size");
  const std::string tree = tree_of(qemu, report);
  EXPECT_THAT(tree, HasSubstr("kestu,uefi-mmap-start = <0x00 " + hex(start) + ">"));
  EXPECT_THAT(tree, HasSubstr("kestu,uefi-mmap-size = <" + hex(size) + ">"));
  EXPECT_THAT(tree, HasSubstr("kestu,uefi-mmap-desc-size = <" + hex(stride) + ">"));

  const bytes map = qemu.read(start, size);
  const uint32_t reservation = report.number("entry", "address") - 0x5000;
  bool kernel_is_reserved = false;
  std::vector<EFI_MEMORY_DESCRIPTOR> runtime;
  for (size_t at = 0; at < size; at += stride) {
    const auto region = value_at<EFI_MEMORY_DESCRIPTOR>(map, at);
    kernel_is_reserved |= region.Type == EfiLoaderData && region.PhysicalStart <= reservation &&
                          region.PhysicalStart + region.NumberOfPages * 4096 >= reservation + (32 << 20);
    if (region.Attribute >> 63) runtime.push_back(region);
  }
  EXPECT_TRUE(kernel_is_reserved);
  EXPECT_FALSE(runtime.empty());
  return runtime;
}

TEST(Edk2, HandsOverTheCommandLineTheMapAndTheProcessorsState) {
  const boot_image image(demo_kernel(0x100000));
  edk2_machine qemu;
  qemu.start_image(image.file, "root=\"a b\" efi=debug");
  const demo_report report = qemu.expect_boot(image);

  EXPECT_THAT(report.output,
              HasSubstr("EFI stub: Booting Kestu Kernel...\n"
                        "EFI stub: DEBUG: image addr == 0x40008000, reserve_addr == 0x40003000\n"
                        "EFI stub: Entering in SVC mode with MMU enabled\n"
                        "EFI stub: Using DTB from configuration table\n"
                        "EFI stub: Exiting boot services...\n"));
  EXPECT_EQ(report.number("entry", "address"), 0x40008000u);
  EXPECT_EQ(report.number("entry", "r1"), 0xFFFFFFFF);
  EXPECT_THAT(tree_of(qemu, report), HasSubstr("bootargs = \"root=\\\"a b\\\" efi=debug\""));

  uint64_t next_free = 0x20000000;
  for (const EFI_MEMORY_DESCRIPTOR& region : runtime_regions_of(qemu, report)) {
    EXPECT_GE(region.VirtualStart, next_free);
    EXPECT_LT(region.VirtualStart, next_free + 0x200000);
    EXPECT_EQ(region.VirtualStart % 0x10000, region.PhysicalStart % 0x10000);
    next_free = region.VirtualStart + region.NumberOfPages * 4096;
  }

  for (const std::string when : {"entry", "exit"}) {
    EXPECT_EQ(report.number("CPU state", when + "_cpsr") & PSR_MODE, MODE_SVC);
    EXPECT_EQ(report.number("CPU state", when + "_control"),
              report.number("processor", "control") | SCTLR_M | SCTLR_C);
  }
  EXPECT_EQ(report.text("reservations", "words"), "0,0,0x00000000");
}

TEST(Edk2, CanBeQuietAndLeaveTheRuntimeServicesWhereTheyAre) {
  const boot_image image;
  edk2_machine qemu;
  qemu.start_image(image.file, "quiet efi=novamap");
  const demo_report report = qemu.expect_boot(image);

  EXPECT_THAT(report.output, Not(HasSubstr("EFI stub")));
  for (const EFI_MEMORY_DESCRIPTOR& region : runtime_regions_of(qemu, report)) {
    EXPECT_EQ(region.VirtualStart, region.PhysicalStart);
  }
}

TEST(Edk2, ShellGetsControlBackAfterABadTreeAndBootsWithAGoodOne) {
  const boot_image image;
  const bytes tree = compile_tree("from-the-disk = \"yes\";", "/memreserve/ 0x1000 0x1000;");
  edk2_machine qemu;
  qemu.start_shell(
      "kestu.efi dtb=short.dtb",
      {{"kestu.efi", image.file}, {"trees/good.dtb", tree}, {"short.dtb", slice(tree, 0, tree.size() - 8)}});

  qemu.console().expect(
      "EFI stub: ERROR: Truncated device tree! foo!\r\n"
      "EFI stub: ERROR: Unable to construct new device tree.\r\n"
      "EFI stub: ERROR: Failed to update FDT and exit boot services\r\n");
  qemu.console().expect("FS0:\\> ");
  qemu.console().send("kestu.efi dtb=/trees/good.dtb\r");

  const demo_report report = qemu.expect_boot(image);
  EXPECT_THAT(tree_of(qemu, report), HasSubstr("from-the-disk"));
  EXPECT_EQ(report.number("device tree", "reservations"), 0u);
  EXPECT_EQ(report.number("entry", "address"), 0x40008000u) << "the first attempt kept its reservation";
}

TEST(Edk2, WithSecureBootStartsASignedImageAndIgnoresItsTreeFile) {
  const scratch_folder scratch;
  const path key = scratch / "key", certificate = scratch / "certificate", list = scratch / "list";
  run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=test", "-keyout", key,
       "-out", certificate});
  run({"cert-to-efi-sig-list", certificate, list});

  const auto enrolment = [&](const std::string& name, const EFI_GUID& vendor) -> stored_variable {
    run({"sign-efi-sig-list", "-k", key, "-c", certificate, name, list, scratch / name});
    return {{name.begin(), name.end()}, vendor, 0x27, read_file(scratch / name)};
  };
  const bytes store =
      store_with({enrolment("db", make_guid("d719b2cb-3d3a-4596-a3bc-dad00e67656f")),
                  enrolment("KEK", EFI_GLOBAL_VARIABLE), enrolment("PK", EFI_GLOBAL_VARIABLE)});

  const boot_image image;
  run({"sbsign", "--key", key, "--cert", certificate, "--output", scratch / "signed",
       scratch.put("image", image.file)});
  edk2_machine qemu(store);
  qemu.start_image(read_file(scratch / "signed"), "dtb=some.dtb");
  EXPECT_THAT(qemu.expect_boot(image).output, HasSubstr("EFI stub: UEFI Secure Boot is enabled.\n"
                                                        "EFI stub: ERROR: Ignoring DTB from command line.\n"
                                                        "EFI stub: Using DTB from configuration table\n"));
}

TEST(UBoot, StartsTheImageInSvcModeAndInHypMode) {
  const boot_image image(demo_kernel(0x100000));
  for (const auto& [kind, mode] : {std::pair{virt_board, "SVC"}, {virt_board_with_hyp, "HYP"}}) {
    machine qemu(kind);
    start_from_u_boot(qemu, image, "console=none");
    const demo_report report = qemu.expect_boot(image);

    EXPECT_THAT(report.output, HasSubstr("Entering in " + std::string(mode) + " mode with MMU enabled\n"));
    EXPECT_EQ(report.text("processor", "mode"), mode);
    EXPECT_EQ(report.number("entry", "r1"), 0xFFFFFFFF);
    EXPECT_THAT(tree_of(qemu, report), HasSubstr("bootargs = \"console=none\""));
    runtime_regions_of(qemu, report);
    EXPECT_TRUE(report.number("CPU state", "exit_control") & SCTLR_M);
  }
}

}  // namespace
