// Damaged input from outside, from a fixed seed. The sanitizers and the fake firmware do most of the
// checking; a hang runs into the alarm.
#include <libfdt.h>
#include <unistd.h>

#include <random>

#include "startup/usable_memory.h"
#include "tests/support/device_tree.h"
#include "tests/support/fake_devices.h"
#include "tests/support/fake_files.h"

namespace {

class Mutation : public testing::Test {
 protected:
  Mutation() { alarm(600); }
  ~Mutation() override { alarm(0); }

  size_t below(size_t limit) { return random_() % limit; }

  // With exactly the room that its header claims, or that the header itself needs.
  bytes damaged_tree() {
    constexpr uint32_t largest = 0x10000;
    bytes tree = sound_tree_;
    for (size_t count = 1 + below(3); count--;) {
      if (below(2)) {
        tree[below(tree.size())] ^= static_cast<uint8_t>(1 << below(8));
      } else {
        // Small numbers of either sign make tags, lengths and offsets.
        const auto value = static_cast<uint32_t>(below(2) ? below(32) - 16 : below(tree.size()));
        fdt32_st(&tree[4 * below(below(4) ? tree.size() / 4 : 10)], value);
      }
    }
    fdt_set_totalsize(tree.data(), std::min(fdt_totalsize(tree.data()), largest));
    tree.resize(std::max<size_t>(fdt_totalsize(tree.data()), sizeof(fdt_header)));
    tree.shrink_to_fit();
    return tree;
  }

  std::u16string damaged_options() {
    const std::u16string pieces[] = {u" ",         u" ",         u"\"",
                                     u"=",         u",",         u"-",
                                     u"--",        u"/",         u"\\",
                                     u"\n",        {0},          u"\xD800",
                                     u"\xDC00",    u"à",         u"€",
                                     u"0x",        u"7",         u"x",
                                     u"a",         u"quiet",     u"efi=",
                                     u"debug",     u"novamap",   u"video=efifb:",
                                     u"mode=",     u"list",      u"-rgb",
                                     u"initrd=",   u"initrd=a ", u"dtb=",
                                     u"dtb=tree ", u"Disk()",    std::u16string(250, u'9')};
    std::u16string options;
    for (size_t count = below(40); count--;) options += pieces[below(std::size(pieces))];
    if (!options.empty()) options[below(options.size())] ^= static_cast<char16_t>(1 << below(16));
    return options;
  }

  std::mt19937 random_{1};
  const bytes sound_tree_ = compile_tree(
      "#address-cells = <2>; #size-cells = <1>;"
      "chosen { bootargs = \"old\"; kestu,uefi-mmap-size = <1>; kestu,usable-memory-range = <0 0x40100000 "
      "0x8000000>; };"
      "a { device_type = \"memory\"; reg = <0 0x40000000 0x10000000 1 0 1>; };"
      "b { c { device_type = \"memory\"; kestu,usable-memory = <0 0x60000000 0x1000>; }; };",
      "/memreserve/ 0x1000 0x1000;");
};

TEST_F(Mutation, OfTheLoadersTree) {
  constexpr uint32_t guess = 0x48000000;
  std::set<uint32_t> answers;
  for (int round = 0; round < 200'000; ++round) {
    const uint32_t start = find_usable_memory_start(guess, damaged_tree().data());
    ASSERT_EQ(start % (2 << 20), 0u) << "round " << round;
    answers.insert(start);
  }
  EXPECT_GT(answers.size(), 10u) << "the damage never got past the header";
}

TEST_F(Mutation, OfATreeFile) {
  std::set<EFI_STATUS> outcomes;
  for (int round = 0; round < 4000 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    fake_firmware firmware;
    fake_volume volume(firmware);
    volume.files[u"tree"] = damaged_tree();
    firmware.set_options(u"quiet dtb=tree");

    const EFI_STATUS status = firmware.boot();
    EXPECT_TRUE(failed(status) ? firmware.pages.empty()
                               : fdt_check_header(firmware.handed_over->tree.data()) == 0);
    outcomes.insert(status);
  }
  EXPECT_THAT(outcomes, testing::ElementsAre(EFI_SUCCESS, EFI_LOAD_ERROR));
}

TEST_F(Mutation, OfTheLoadOptions) {
  for (int round = 0; round < 3000 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    fake_firmware firmware;
    fake_volume volume(firmware);
    fake_path_parser parser(firmware);
    fake_display display(firmware, {display_mode(7, 7), display_mode(77, 7)});
    volume.files = {{u"a", {1}}, {u"tree", sound_tree_}};
    firmware.set_options(damaged_options());
    if (firmware.image.LoadOptionsSize != 0 && below(8) == 0) --firmware.image.LoadOptionsSize;
    if (failed(firmware.boot())) continue;

    const void* tree = firmware.handed_over->tree.data();
    const auto* line =
        static_cast<const char*>(fdt_getprop(tree, fdt_path_offset(tree, "/chosen"), "bootargs", nullptr));
    EXPECT_TRUE(!line || (strlen(line) <= 1023 && !strchr(line, '\n')));
  }
}

}  // namespace
