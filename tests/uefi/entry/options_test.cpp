#include "uefi/entry/options.h"

#include "tests/support/fake_firmware.h"
#include "uefi/services/settings.h"

namespace {

TEST(Options, SetWhatTheirWordsAskFor) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "7"},
      {"nokaslr efi=nochunk Quiet efi efi=novamapx,xdebug noinitrdx", "7"},
      {"quiet=0 noinitrd=0", "4 noinitrd"},
      {"efi=novamap,,debug efi=", "10 novamap"},
      {"efi=debug quiet", "4"},
      {"quiet efi=\"debug\"", "10"},
      {"efi=no_disable_early_pci_dma,disable_early_pci_dma", "7"},
      {"efi=no_disable_early_pci_dma efi=disable_early_pci_dma", "7 no_dma"},
      {"noinitrd -- quiet", "7 noinitrd"},
      {"\"--\" quiet", "7"},
      {"--=x quiet", "4"},
      {"x=\"a quiet\"", "7"},
      {std::string(1018, ' ') + "quietly", "4"},  // only 1023 bytes are looked at
  };
  for (const auto& [line, expected] : cases) {
    fake_firmware firmware;
    ASSERT_EQ(parse_stub_options(line.c_str()), EFI_SUCCESS);
    EXPECT_EQ(std::to_string(log_level) + (opt_noinitrd ? " noinitrd" : "") +
                  (opt_novamap ? " novamap" : "") + (opt_disable_early_pci_dma ? " no_dma" : ""),
              expected)
        << line;
    firmware.expect_nothing_allocated();
  }
}

TEST(Options, EfiWordClearsTheSpareFlagAndNoLineChangesNothing) {
  fake_firmware firmware;
  opt_spare = true;
  EXPECT_EQ(parse_stub_options(nullptr), EFI_SUCCESS);
  parse_stub_options("efi");
  EXPECT_FALSE(is_opt_spare_clear());
  parse_stub_options("efi=");
  EXPECT_TRUE(is_opt_spare_clear());
}

}  // namespace
