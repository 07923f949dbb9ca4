/*
 * Checks how a "video=efifb:" option is parsed, how it picks a graphics mode, and how the
 * resulting frame buffer is described in a configuration table. Most tests register fake displays,
 * boot through boot_with, and then compare the current mode, the console text and the bytes from
 * screen_of. The displays have to be registered before the boot, which looks for them. A request
 * that can't be met prints an error but doesn't stop the boot.
 */
#include "tests/support/fake_devices.h"
#include "uefi/entry/options.h"
#include "uefi/tables/screen.h"
#include "uefi/tables/video_option.h"

namespace {

constexpr EFI_PIXEL_BITMASK rgb565{0xF800, 0x07E0, 0x001F, 0};

// The result is empty when no screen was published, so check that before reading at an offset if a
// display may be unusable.
bytes screen_of(const fake_firmware& firmware) {
  return firmware.table_bytes(make_guid("e03fc20a-85dc-406e-b90e-4ab502371d95"));
}

TEST(VideoOption, LastValidItemWins) {
  // The kind, the mode or width, the height, the format and the depth.
  using request = std::array<int64_t, 5>;
  // Elements left out of a row are 0. Mode numbers follow C prefixes, so 010 is 8, but sizes are
  // decimal, so 0x10 is width 0 and height 10. Large numbers wrap: 4294967297 is 2^32 + 1 and
  // gives 1, and a depth of 288 gives 32. A later "auto" replaces the kind and leaves the earlier
  // width and height in place.
  const std::pair<const char*, request> cases[] = {
      {"mode=0x10", {1, 16}},
      {"mode=010", {1, 8}},
      {"mode=3,mode=,", {1, 0}},
      {"1024x768", {2, 1024, 768, -1, 0}},
      {"0x10-rgb", {2, 0, 10, 0, 0}},
      {"auto,1x2-bgr", {2, 1, 2, 1, 0}},
      {"4294967297x2-288", {2, 1, 2, -1, 32}},
      {"1x2,auto", {3, 1, 2, -1, 0}},
      {",,list,bogus,,", {4}},
      {"list video=efifb:auto video=other:list video=list video", {3}},
      {"mode=08,mode=5x,mode=auto,1X2,1x,1x-2,1x2-,1x2-RGB,1x2-rgbx,1x2-8-rgb,x2,automatic,lists", {}},
  };
  for (const auto& [text, expected] : cases) {
    fake_firmware firmware;
    parse_stub_options(("video=efifb:" + std::string(text)).c_str());
    // The parser writes to a global, and the last row expects zeros right after a row that set it,
    // so no state may carry over.
    const auto& [kind, width, height, format, depth] = video_request;
    EXPECT_EQ((request{kind, width, height, format, depth}), expected) << text;
  }
}

// A mode's number is its index here, so inserting one shifts the numbers expected below. Mode 2
// can't be queried, mode 3 has no linear frame buffer, and mode 7 has an unknown pixel format.
const std::vector<fake_display::mode> many_modes = {
    display_mode(800, 600, 0),
    display_mode(800, 600, 1),  // 1 is the current one
    display_mode(0, 0),
    display_mode(4096, 4096, 3),  //
    display_mode(1024, 768, 2, rgb565),
    display_mode(1024, 768, 0),  //
    display_mode(768, 1024, 1),
    display_mode(640, 480, 7),
};

// Boots quietly with this "efifb:" value.
void boot_with(fake_firmware& firmware, const std::u16string& value) {
  // With "quiet", informational messages stay off the console, and the tests can compare the
  // remaining text exactly.
  firmware.set_options(u"quiet video=efifb:" + value);
  // A failed ASSERT leaves this helper but not the test that called it.
  ASSERT_EQ(firmware.boot(), EFI_SUCCESS);
}

// A plain 800x600 keeps mode 1, although mode 0 matches too, because the current mode is
// preferred. For "auto", modes 4, 5 and 6 tie at 786,432 pixels; 32 bits beat the 16 of mode 4,
// and mode 5 comes before its equal, mode 6.
TEST(Graphics, SwitchesToTheRequestedModeOrSaysWhyNot) {
  const std::string not_found = "ERROR: Couldn't find requested mode\n";
  const struct {
    const char16_t* value;
    uint32_t mode;
    std::string message;
    bool set_mode_fails = false;
  } cases[] = {
      {u"", 1},
      {u"mode=1", 1},
      {u"mode=4", 4},
      {u"mode=8", 1, "ERROR: Requested mode is invalid\n"},
      {u"mode=2", 1, "ERROR: Couldn't get mode information\n"},
      {u"mode=3", 1, "ERROR: Invalid PixelFormat\n"},
      {u"mode=4", 1, "ERROR: Failed to set requested mode\n", true},
      {u"800x600", 1},
      {u"800x600-rgb", 0},
      {u"1024x768", 4},
      {u"1024x768-16", 4},
      {u"1024x768-32", 5},
      {u"1024x768-bgr", 1, not_found},
      {u"4096x4096", 1, not_found},
      {u"auto", 5},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    fake_firmware firmware;
    fake_display display(firmware, many_modes, 1);
    if (row.set_mode_fails) firmware.fail("SetMode", EFI_DEVICE_ERROR);
    boot_with(firmware, row.value);

    EXPECT_EQ(display.state.Mode, row.mode);
    EXPECT_EQ(firmware.take_console(), row.message);
    // Even after a failed request the table must describe the mode that is really set.
    EXPECT_EQ(value_at<uint16_t>(screen_of(firmware), 0x12), many_modes[row.mode].HorizontalResolution);
  }
}

TEST(Graphics, AutoPrefersAreaToDepthAndTheCurrentModeToItsEqual) {
  // Modes 1 and 2 are identical. Starting from 0 the first of them wins, and starting from 2 the
  // display stays where it is.
  for (const uint32_t current : {0u, 2u}) {
    fake_firmware firmware;
    const auto wide = display_mode(1920, 1080, 2, rgb565);
    fake_display display(firmware, {display_mode(1280, 1024), wide, wide}, current);
    boot_with(firmware, u"auto");
    EXPECT_EQ(display.state.Mode, current == 0 ? 1u : 2u);
  }
}

TEST(Graphics, ListsTheModesAndWaits) {
  for (const bool has_keyboard : {true, false}) {
    fake_firmware firmware;
    fake_display display(firmware, many_modes, 1);
    // Without a console input there is no key to wait for, so the code reports that and stalls
    // instead.
    if (!has_keyboard) firmware.system_table.ConIn = nullptr;
    boot_with(firmware, u"list");

    EXPECT_EQ(firmware.take_console(),
              "Available graphics modes are 0-7\n"
              "  * = current mode\n"
              "  - = unusable mode\n"
              "Mode   0   : Resolution 800x600-rgb\n"
              "Mode   1 * : Resolution 800x600-bgr\n"
              "Mode   3  -: Resolution 4096x4096-blt\n"
              "Mode   4   : Resolution 1024x768-16\n"
              "Mode   5   : Resolution 1024x768-rgb\n"
              "Mode   6   : Resolution 768x1024-bgr\n"
              "Mode   7  -: Resolution 640x480-xxx\n"
              "\nPress any key to continue (or wait 10 seconds)\n" +
                  std::string(has_keyboard ? "" : "ERROR: Unable to read key, continuing in 10 seconds\n"));
    // Both waits last 10 seconds: the timer counts units of 100 ns, and the stall counts
    // microseconds.
    EXPECT_EQ(firmware.timer_delay, has_keyboard ? 100'000'000u : 0);
    EXPECT_EQ(firmware.microseconds_stalled, has_keyboard ? 0 : 10'000'000u);
  }
}

TEST(Graphics, PrefersTheConsolesOutputAndNeedsAUsableOne) {
  // The first two values are flags that combine in the lists below; the expected result is an
  // index into the list. A console output that is unusable loses to the first usable one.
  constexpr int usable = 1, console = 2, none = -1;
  const std::pair<std::vector<int>, int> cases[] = {{{usable, usable | console, usable | console}, 1},
                                                    {{console, usable, usable}, 1},
                                                    {{0, console}, none},
                                                    {{}, none}};
  for (const auto& [outputs, chosen] : cases) {
    fake_firmware firmware;
    // A deque doesn't move its elements when it grows at the end, so earlier displays keep their
    // addresses.
    std::deque<fake_display> displays;
    for (const int kind : outputs) {
      // The width encodes the display's position, 100 for the first and 101 for the second, so the
      // published width tells which was chosen.
      const auto mode = display_mode(100 + static_cast<uint32_t>(displays.size()), 1, kind & usable ? 1 : 3);
      displays.emplace_back(firmware, std::vector{mode}, 0, kind & console);
    }
    boot_with(firmware, u"");
    const bytes screen = screen_of(firmware);
    EXPECT_EQ(screen.empty() ? none : value_at<uint16_t>(screen, 0x12) - 100, chosen);
  }
}

TEST(Graphics, DescribesTheFrameBuffer) {
  const struct {
    fake_display::mode mode;
    uint64_t base;
    // Lines are longer than the visible width: 1024 pixels for 1016, thus 4096 bytes at 32 bits.
    // With masks, the depth is the sum of the field sizes: 0x90 spans bits 4 to 7 and counts 4,
    // and with 2, 1 and 1 that makes 8.
    uint16_t bits_per_pixel, line_bytes;
    bytes fields;
  } cases[] = {
      {display_mode(1016, 768, 0), 0x80000000, 32, 4096, {8, 0, 8, 8, 8, 16, 8, 24}},
      {display_mode(1016, 768, 1), 0x380000000, 32, 4096, {8, 16, 8, 8, 8, 0, 8, 24}},
      {display_mode(1016, 768, 2, rgb565), 0x80000000, 16, 2048, {5, 11, 6, 5, 5, 0, 0, 0}},
      // A gap inside a mask counts; one between masks does not.
      {display_mode(1016, 768, 2, {0x90, 0x300, 0x80000000, 1}),
       0x80000000,
       8,
       1024,
       {4, 4, 2, 8, 1, 31, 1, 0}},
  };
  for (const auto& row : cases) {
    fake_firmware firmware;
    fake_display display(firmware, {row.mode});
    display.state.FrameBufferBase = row.base;
    boot_with(firmware, u"");

    // Starting from zeros and comparing all 64 bytes also catches fields that should have stayed
    // unset.
    bytes expected(64);
    expected[0x0F] = 0x70;
    // One word covers two 16-bit fields, the width at 0x12 and the height at 0x14.
    set_word(expected, 0x12, 768 << 16 | 1016);
    set_word(expected, 0x16, row.bits_per_pixel);
    set_word(expected, 0x18, 0x80000000);
    set_word(expected, 0x1C, row.line_bytes * 768u);
    set_word(expected, 0x24, row.line_bytes);
    std::ranges::copy(row.fields, &expected[0x26]);
    expected[0x32] = 1;
    // A base above 4 GiB is split: 0x380000000 leaves 0x80000000 in the word at 0x18 and 3 in the
    // word at 0x3A, and an extra flag says that the upper half counts.
    set_word(expected, 0x36, row.base >> 32 ? 3 : 1);
    set_word(expected, 0x3A, static_cast<uint32_t>(row.base >> 32));
    EXPECT_EQ(screen_of(firmware), expected);
    EXPECT_EQ(firmware.pool.at(firmware.table(KESTU_EFI_SCREEN_DESCRIPTION_GUID)).type, EfiACPIReclaimMemory);
  }
}

}  // namespace
