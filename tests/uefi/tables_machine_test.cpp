// The optional steps, on EDK2.
#include <gmock/gmock.h>

#include "tests/support/real_firmware.h"

namespace {

using testing::HasSubstr;

bytes ram_disk_of(const machine& qemu, const demo_report& report) {
  return qemu.read(report.number("RAM disk", "base"), report.number("RAM disk", "size"));
}

TEST(Edk2RamDisk, ArrivesFromTheLoadFileServiceUnlessDeclined) {
  const boot_image image;
  // The size is no multiple of a page, so a size rounded up to pages would show in the comparison.
  const bytes ram_disk = random_bytes(300'001, 1);
  for (const bool declined : {false, true}) {
    edk2_machine qemu;
    qemu.add_options({"-initrd", qemu.put_file("initrd", ram_disk)});
    qemu.start_image(image.file, declined ? "noinitrd" : "");
    const demo_report report = qemu.expect_boot(image);

    ASSERT_EQ(report.has("RAM disk"), !declined);
    // A declined RAM disk has no address in the report, so there is nothing further to read.
    if (declined) continue;
    EXPECT_THAT(report.output, HasSubstr("Loaded initrd from KESTU_EFI_INITRD_MEDIA_GUID device path"));
    EXPECT_TRUE(ram_disk_of(qemu, report) == ram_disk);
  }
}

TEST(Edk2RamDisk, ArrivesFromTwoFiles) {
  const boot_image image;
  // The odd length shows that the second file follows directly, without padding in between.
  bytes first = random_bytes(5001, 1);
  const bytes second = random_bytes(70'000, 2);
  edk2_machine qemu;
  qemu.start_shell("kestu.efi initrd=first initrd=/more/second",
                   {{"kestu.efi", image.file}, {"first", first}, {"more/second", second}});
  const demo_report report = qemu.expect_boot(image);

  append(first, second);
  EXPECT_TRUE(ram_disk_of(qemu, report) == first);
}

// ---- TPM

struct logged_event {
  uint32_t pcr;
  // This stays empty if the event has no SHA-256 digest.
  bytes sha256;
  bytes data;
};

// Reads the crypto-agile event at `at`, and moves `at` past it.
logged_event take_event(const bytes& log, size_t& at) {
  // The digests have no length of their own in the log, so it follows from the algorithm. An
  // unknown algorithm makes at() throw, because the rest of the log could not be located.
  const std::map<uint16_t, size_t> digest_sizes{{0x04, 20}, {0x0B, 32}, {0x0C, 48}, {0x0D, 64}};
  logged_event event{.pcr = value_at(log, at)};
  uint32_t digests = value_at(log, at + 8);
  // The 12 bytes skipped are the register, the event type and the digest count, and each digest
  // then starts with a 2-byte algorithm.
  for (at += 12; digests--;) {
    const auto algorithm = value_at<uint16_t>(log, at);
    if (algorithm == 0x0B) event.sha256 = slice(log, at + 2, 32);
    at += 2 + digest_sizes.at(algorithm);
  }
  event.data = slice(log, at + 4, value_at(log, at));
  at += 4 + event.data.size();
  return event;
}

void expect_tagged_event(const std::vector<logged_event>& events, uint32_t tag,
                         const std::string& description, const bytes& measured) {
  // The event's data is a tag, the length of the description with its NUL, and the description. It
  // doesn't contain the measured bytes, so these are checked through their digest.
  const bytes data =
      joined({words({tag, static_cast<uint32_t>(description.size() + 1)}), bytes_of(description + '\0')});
  const auto event = std::ranges::find(events, data, &logged_event::data);
  // This has to be an ASSERT, since the iterator is dereferenced below.
  ASSERT_NE(event, events.end()) << description;

  const scratch_folder scratch;
  EXPECT_EQ(event->pcr, 9u);
  // The digest is computed by a separate program, so the test doesn't depend on the firmware's own
  // hashing.
  EXPECT_EQ(event->sha256,
            bytes_of(run({"openssl", "dgst", "-sha256", "-binary", scratch.put("data", measured)})));
}

TEST(Edk2Tpm, LogsTheOptionsAndTheRamDisk) {
  // Declared before the process, the folder is removed after the TPM emulator has been destroyed.
  const scratch_folder state;
  const std::string socket = state / "socket";
  process tpm({"swtpm", "socket", "--tpm2", "--tpmstate", "dir=" + (state / "").string(), "--ctrl",
               "type=unixio,path=" + socket});
  // QEMU connects to the socket when it starts, so wait up to 30 seconds for the emulator to
  // create it.
  run({"timeout", "30", "sh", "-c", "until [ -S \"$0\" ]; do sleep 0.05; done", socket});

  const boot_image image;
  const bytes ram_disk = random_bytes(10'000, 1);
  edk2_machine qemu;
  qemu.add_options({"-chardev", "socket,id=tpm,path=" + socket, "-tpmdev", "emulator,id=tpm,chardev=tpm",
                    "-device", "tpm-tis-device,tpmdev=tpm", "-initrd", qemu.put_file("initrd", ram_disk)});
  qemu.start_image(image.file, "root=x");
  const demo_report report = qemu.expect_boot(image);
  EXPECT_THAT(report.output, HasSubstr("Measured initrd data into PCR 9"));

  // The options were measured before the log was copied.
  EXPECT_EQ(report.number("TPM log", "version"), 2u);
  // The table's header takes 9 bytes, as its fields are packed without a gap before the log.
  const bytes log = qemu.read(report.number("TPM log", "at") + 9, report.number("TPM log", "size"));
  std::vector<logged_event> events;
  // The first event still has the old format, 32 bytes plus the data size stored at offset 28, and
  // take_event can't read it. The loop ends only if the events add up to exactly the log's size.
  for (size_t at = 32 + value_at(log, 28); at != log.size();) events.push_back(take_event(log, at));
  bytes options;
  // The expected text has " initrd=initrd" after the options given above, and it is compared as
  // the UTF-16 that was measured.
  append(options, u"root=x initrd=initrd");
  expect_tagged_event(events, 0x8F3B22ED, "LOADED_IMAGE::LoadOptions", options);

  // The RAM disk was measured afterwards.
  const bytes final_events = qemu.read(report.number("final events", "at"), 0x2000);
  // Clearing the list makes sure that the match comes from the final events and not from the log
  // read before.
  events.clear();
  // A 16-byte header precedes the events, with their count at offset 8. The block read is larger
  // than its contents, so the count ends the loop.
  for (size_t at = 16; events.size() < value_at(final_events, 8);)
    events.push_back(take_event(final_events, at));
  expect_tagged_event(events, 0x8F3B22EC, "Kestu initrd", ram_disk);
}

// ---- Screen, seed and PCI

TEST(Edk2Screen, TakesTheRequestedResolution) {
  const boot_image image;
  for (const auto& [width, height] : {std::pair{640u, 480u}, {1024u, 768u}}) {
    edk2_machine qemu;
    qemu.add_options({"-device", "ramfb"});
    qemu.start_image(image.file, "video=efifb:" + std::to_string(width) + "x" + std::to_string(height));
    const demo_report report = qemu.expect_boot(image);
    EXPECT_EQ(report.number("screen", "width"), width);
    EXPECT_EQ(report.number("screen", "height"), height);
    // Four bytes per pixel and no padding between lines: 640 x 480 gives 1,228,800.
    EXPECT_EQ(report.number("screen", "bytes"), width * height * 4);
    EXPECT_GE(report.number("screen", "base"), 0x40000000u);
  }
}

// The shell would be given a key that the listing left unread.
TEST(Edk2Screen, ListingWaitsForAKey) {
  const boot_image image;
  edk2_machine qemu;
  qemu.add_options({"-device", "ramfb"});
  // The missing device tree makes this run give up after the listing, which returns control to the
  // shell for the second run.
  qemu.start_shell("kestu.efi video=efifb:list dtb=missing", {{"kestu.efi", image.file}});

  EXPECT_THAT(qemu.console().expect("Press any key to continue"), HasSubstr(" * : Resolution 800x600-bgr"));
  qemu.console().send("x");
  qemu.console().expect("FS0:\\> ");
  // Had "x" not been consumed, the shell would look for "xkestu.efi" and the boot below would not
  // happen.
  qemu.console().send("kestu.efi\r");
  EXPECT_EQ(qemu.expect_boot(image).number("screen", "width"), 800u);
}

TEST(Edk2Seed, TakesTheStoredVariableOnce) {
  const boot_image image;
  const bytes stored = random_bytes(40, 1);
  bytes variables =
      store_with({{u"RandomSeed", make_guid("1ce1e5bc-7ceb-42f2-81e5-8aadf180f57b"), 7, stored}});
  // The second machine starts from the variables the first one left. The seed is 32 generated
  // bytes plus 40 stored ones at first, and just the 32 afterwards, because using the variable
  // deletes it.
  for (const bytes& after_generated : {stored, bytes()}) {
    edk2_machine qemu(variables);
    qemu.add_options({"-device", "virtio-rng-pci"});
    qemu.start_image(image.file);
    const demo_report report = qemu.expect_boot(image);

    ASSERT_EQ(report.number("random seed", "size"), 32 + after_generated.size());
    // Skip the 4-byte length and the 32 generated bytes, which differ between runs, to reach the
    // stored part.
    EXPECT_EQ(qemu.read(report.number("random seed", "at") + 4 + 32, after_generated.size()),
              after_generated);
    variables = qemu.variables();
  }
}

TEST(Edk2Pci, BridgeStopsMasteringOnlyOnRequest) {
  // This kernel is a single branch to itself, so the processor stays at the entry point and the
  // bridge can be examined as the boot code left it.
  const boot_image parked({0xFE, 0xFF, 0xFF, 0xEA});  // b .
  for (const bool requested : {false, true}) {
    edk2_machine qemu;
    qemu.add_options(
        {"-device", "pcie-root-port,id=bridge,chassis=1,addr=2", "-device", "virtio-rng-pci,bus=bridge"});
    qemu.start_image(parked.file, requested ? "efi=disable_early_pci_dma" : "");
    qemu.wait_for_pc([](uint32_t pc) { return pc == 0x40008000; });

    // The bridge's command register, in the board's configuration window.
    const std::string answer = qemu.ask_monitor("xp /1hx 0x3f010004");
    // The value follows the last ": " in the answer; adding 2 skips that separator and keeps the
    // 0x, which stoul accepts in base 16.
    const auto command_word = std::stoul(answer.substr(answer.rfind(": 0x") + 2), nullptr, 16);
    // Bit 1 enables memory access and bit 2 bus mastering. A request clears just the second, so 6
    // becomes 2.
    EXPECT_EQ(command_word & 6, requested ? 2u : 6u) << answer;
  }
}

}  // namespace
