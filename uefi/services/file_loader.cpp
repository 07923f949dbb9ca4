#include "uefi/services/file_loader.h"

#include <string.h>

#include <optional>

#include "uefi/services/message.h"
#include "uefi/services/open_file.h"
#include "uefi/services/pages.h"

namespace {

bool is_separator(CHAR16 unit) { return unit == '/' || unit == '\\'; }
bool ends_name(CHAR16 unit) { return unit == '\0' || unit == ' ' || unit == '\n'; }

// The name behind the next occurrence of `word`; `options` moves past it.
std::optional<std::u16string_view> take_next_name(std::u16string_view& options, std::u16string_view word) {
  for (;; options.remove_prefix(1)) {
    if (options.size() <= word.size()) return std::nullopt;
    if (memcmp(options.data(), word.data(), word.size() * sizeof(CHAR16)) == 0) break;
  }
  options.remove_prefix(word.size());
  while (!options.empty() && is_separator(options.front())) options.remove_prefix(1);

  size_t length = 0;
  while (length < options.size() && length < open_file::longest_name && !ends_name(options[length])) ++length;
  const std::u16string_view name(options.data(), length);
  options.remove_prefix(length);
  return name;
}

// The files loaded so far.
class file_contents {
 public:
  file_contents(uint32_t soft_limit, uint32_t hard_limit)
      : soft_limit_(soft_limit), hard_limit_(hard_limit) {}

  EFI_STATUS append(open_file& file) {
    if (auto status = make_room_for(file.size()); failed(status)) {
      print_message(AT_ERROR "ERROR: Failed to allocate memory for files\n");
      return status;
    }
    const auto size = static_cast<uint32_t>(file.size());
    if (auto status = file.read(pages_.data() + total_, size); failed(status)) return status;
    total_ += size;
    return EFI_SUCCESS;
  }

  uint32_t total() const { return total_; }
  uint32_t release() { return pages_.release(); }

 private:
  EFI_STATUS make_room_for(uint64_t more) {
    if (more > UINT32_MAX - total_) return EFI_OUT_OF_RESOURCES;
    const uint32_t needed = total_ + static_cast<uint32_t>(more);
    if (pages_for(needed) == pages_for(total_)) return EFI_SUCCESS;

    uint32_t larger;
    EFI_STATUS status = EFI_OUT_OF_RESOURCES;
    if (soft_limit_ < hard_limit_) status = allocate_pages_below(needed, larger, soft_limit_);
    if (status == EFI_OUT_OF_RESOURCES) status = allocate_pages_below(needed, larger, hard_limit_);
    if (failed(status)) return status;

    if (total_ != 0) memcpy(pointer_to(larger), pages_.data(), total_);
    pages_.reset(needed, larger);
    return EFI_SUCCESS;
  }

  uint32_t soft_limit_;
  uint32_t hard_limit_;
  page_block pages_;
  uint32_t total_ = 0;
};

}  // namespace

EFI_STATUS load_files_from_option(const EFI_LOADED_IMAGE_PROTOCOL& image, std::u16string_view word,
                                  uint32_t soft_limit, uint32_t hard_limit, uint32_t* address,
                                  uint32_t* size) {
  if (!address || !size) return EFI_INVALID_PARAMETER;

  const CHAR16* text = image.LoadOptions;
  uint32_t text_size = image.LoadOptionsSize;
  load_options_hook(text, text_size);
  std::u16string_view options(text, text ? text_size / sizeof(CHAR16) : 0);

  file_contents contents(soft_limit, hard_limit);
  while (const auto name = take_next_name(options, word)) {
    open_file file;
    EFI_STATUS status = file.open(image, *name);
    if (!failed(status)) status = contents.append(file);
    // From a device that is not ready, this status would pass for "there was nothing to load".
    if (failed(status)) return status == EFI_NOT_READY ? EFI_LOAD_ERROR : status;
  }

  *size = contents.total();
  *address = contents.release();
  return *size != 0 ? EFI_SUCCESS : EFI_NOT_READY;
}

void load_options_hook(const CHAR16*&, uint32_t&) {}
