#include "uefi/entry/options.h"

#include <string.h>

#include "uefi/entry/command_line.h"
#include "uefi/services/pool.h"
#include "uefi/services/settings.h"
#include "uefi/tables/video_option.h"
#include "uefi/text/matching.h"
#include "uefi/text/words.h"

namespace {

// "nochunk" is accepted too: files are read in one piece anyway.
void apply_efi_items(const char* list) {
  opt_spare = false;
  if (option_list_has(list, "novamap")) opt_novamap = true;
  if (option_list_has(list, "disable_early_pci_dma")) opt_disable_early_pci_dma = true;
  if (option_list_has(list, "no_disable_early_pci_dma")) opt_disable_early_pci_dma = false;
  if (option_list_has(list, "debug")) log_level = log_level_debug;
}

// "nokaslr" is accepted too: the kernel is never placed at random.
void apply_word(const char* name, const char* value) {
  if (text_is(name, "quiet")) {
    log_level = log_level_quiet;
  } else if (text_is(name, "noinitrd")) {
    opt_noinitrd = true;
  } else if (text_is(name, "efi") && value) {
    apply_efi_items(value);
  } else if (text_is(name, "video") && value && skip_prefix(value, "efifb:")) {
    parse_video_option(value);
  }
}

}  // namespace

EFI_STATUS parse_stub_options(const char* command_line) {
  if (!command_line) return EFI_SUCCESS;

  // Splitting writes to the text, and the kernel must get the line as it was.
  const auto length = static_cast<uint32_t>(strnlen(command_line, longest_command_line));
  pool_block<char> copy;
  if (auto status = copy.allocate(EfiLoaderData, length + 1); failed(status)) return status;
  memcpy(copy.get(), command_line, length);
  copy.get()[length] = '\0';

  for (char* cursor = skip_blanks(copy.get()); *cursor;) {
    const char *name, *value;
    cursor = split_next_param(cursor, name, value);
    if (!value && text_is(name, "--")) break;
    apply_word(name, value);
  }
  return EFI_SUCCESS;
}

bool is_opt_spare_clear() { return !opt_spare; }
