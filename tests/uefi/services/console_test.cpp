#include "uefi/services/console.h"

#include "tests/support/fake_firmware.h"
#include "uefi/services/key_wait.h"
#include "uefi/services/message.h"
#include "uefi/services/settings.h"

namespace {

using writes = std::vector<std::u16string>;

TEST(Console, ConvertsUtf8InBoundedPieces) {
  const auto x = [](size_t count) { return std::u16string(count, u'x'); };
  const std::pair<std::string, writes> cases[] = {
      {"", {}},
      {"a\nb", {u"a\r\nb"}},
      {"é€😀\xF4\x8F\xBF\xBF", {u"é€😀\U0010FFFF"}},
      {"\xC0\x80", {u"\xC0\x80"}},                  // overlong
      {"\xED\xA0\x80", {u"\xED\xA0\x80"}},          // a surrogate
      {"\xF4\x90\x80\x80", {u"\xF4\x90\x80\x80"}},  // beyond Unicode
      {"\xE2\x82z\xFF\xE2", {u"\xE2\x82z\xFF\xE2"}},
      {std::string(300, 'x'), {x(126), x(126), x(48)}},
      {std::string(125, 'x') + "😀x", {x(125) + u"😀", x(1)}},
  };
  for (const auto& [text, expected] : cases) {
    fake_firmware firmware;
    console_write_utf8(text.c_str());
    EXPECT_EQ(firmware.console_writes, expected) << text;
  }
}

TEST(Message, PrintsByLevel) {
  const struct {
    int log_level;
    const char* text;
    writes printed;
  } cases[] = {
      {7, AT_INFO "x", {u"EFI stub: ", u"x"}},
      {7, AT_DEBUG "x", {}},
      {10, AT_DEBUG "x", {u"EFI stub: ", u"x"}},
      {4, AT_WARNING "x", {}},
      {4, AT_ERROR "x", {u"EFI stub: ", u"x"}},
      {0, "x", {u"x"}},
      {0, "\001cx", {u"x"}},
      {7, "\0019", {u"\0019"}},
      {7, "\001", {u"\001"}},
  };
  for (const auto& row : cases) {
    fake_firmware firmware;
    log_level = row.log_level;
    EXPECT_EQ(print_message(row.text), row.printed.empty() ? 0 : std::ssize(row.printed.back()));
    EXPECT_EQ(firmware.console_writes, row.printed) << row.text;
  }
}

TEST(Message, SaysWhenItWasCut) {
  fake_firmware firmware;
  const std::string longest(255, 'x');
  EXPECT_EQ(print_message(AT_INFO "%s", longest.c_str()), 255);
  EXPECT_EQ(firmware.take_console(), longest);
  EXPECT_EQ(print_message(AT_INFO "%s!", longest.c_str()), -1);
  EXPECT_EQ(firmware.take_console(), longest + "[Message truncated]\n");
}

TEST(KeyWait, EndsWithTheKeyTheTimeOrTheFirstFailure) {
  const struct {
    bool key;
    const char* failing;
    EFI_STATUS status;
  } cases[] = {
      {true, "", EFI_SUCCESS},
      {false, "", EFI_TIMEOUT},
      {true, "CreateEvent", EFI_DEVICE_ERROR},
      {true, "SetTimer", EFI_DEVICE_ERROR},
      {true, "WaitForEvent", EFI_DEVICE_ERROR},
      {true, "ReadKeyStroke", EFI_DEVICE_ERROR},
  };
  for (const auto& row : cases) {
    fake_firmware firmware;
    firmware.key_is_pressed = row.key;
    if (*row.failing) firmware.fail(row.failing, EFI_DEVICE_ERROR);
    EFI_INPUT_KEY key{};
    EXPECT_EQ(wait_for_key_or_timeout(0xFFFFFFFF, key), row.status) << row.failing;
    EXPECT_EQ(key.UnicodeChar, failed(row.status) ? 0 : 'k');
    if (!*row.failing) {
      EXPECT_EQ(firmware.timer_delay, 42'949'672'950u);
    }
  }
}

}  // namespace
