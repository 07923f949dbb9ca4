// `make image` as a user meets it, in a build folder of its own.
#include <gmock/gmock.h>

#include "tests/support/boot_image.h"

namespace {

using testing::HasSubstr;

class MakeImage : public testing::Test {
 protected:
  outcome make(const command& settings, const std::string& cmake_flags = local_libraries) {
    // Keeps an outer make, or variables set in the developer's shell, from changing this build.
    command arguments{"env", "--unset=MAKEFLAGS", "--unset=KERNEL", "--unset=IMAGE", "make",
                      "-C",  PROJECT_DIR,         "image"};
    arguments.push_back("BUILD=" + (scratch_ / "build").string());
    arguments.push_back("CMAKE_FLAGS=" + cmake_flags);
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    return try_run(arguments);
  }

  outcome wrap(const path& kernel) { return make({"KERNEL=" + kernel.string(), "IMAGE=" + image_.string()}); }

  // Static because a default argument cannot name an ordinary member. The inner quotes are for the
  // shell, in case a folder's name has a space.
  static inline const std::string local_libraries =
      "-DKESTU_LIBFDT_DIR='" LIBFDT_DIR "' -DKESTU_XZ_EMBEDDED_DIR='" XZ_EMBEDDED_DIR "'";
  const scratch_folder scratch_;
  // Spaces, quotes and $(an) would each be split or expanded if make or the shell took the path
  // unquoted.
  const path image_ = scratch_ / "out put/it's $(an) \"image\"";
};

TEST_F(MakeImage, GivesTheSameBytesForTheSameKernelAndPicksUpAChangedOne) {
  const boot_image first(demo_kernel(20'000));
  const path kernel = scratch_.put("a `kernel`; $HOME #1,%", first.kernel);
  const outcome result = wrap(kernel);
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_THAT(result.output, HasSubstr("20,000 bytes"));
  EXPECT_TRUE(read_file(image_) == first.file) << "another build folder gave other bytes";
  EXPECT_TRUE(exists(scratch_ / "build/kestu.elf"));

  const auto date = last_write_time(kernel);
  const boot_image second(random_bytes(20'000, 2));
  write_file(kernel, second.kernel);
  // With the old date and the same size of 20,000 bytes, only the content tells the two kernels
  // apart. A rule that went by dates would keep the first image.
  last_write_time(kernel, date);
  ASSERT_EQ(wrap(kernel).status, 0);
  EXPECT_TRUE(read_file(image_) == second.file);
}

TEST_F(MakeImage, RefusesABadKernelAndKeepsTheEarlierImage) {
  const bytes earlier = bytes_of("an earlier image");
  // This also leaves "out put" behind as a folder, which one row below passes as the kernel.
  write_file(image_, earlier);
  const path huge = scratch_.put("huge", {});
  // Gives the file its length without writing 4 GiB of data. This is the smallest size that is not
  // under the limit.
  resize_file(huge, uint64_t{1} << 32);

  const std::pair<path, const char*> cases[] = {
      {scratch_ / "missing", "No such file"}, {scratch_.put("empty", {}), "is empty"},
      {scratch_ / "out put", "cannot read"},  {huge, "must be under 4 GiB"},
      {image_, "three different files"},
  };
  for (const auto& [kernel, message] : cases) {
    const outcome result = wrap(kernel);
    EXPECT_NE(result.status, 0);
    EXPECT_THAT(result.output, HasSubstr(message));
    EXPECT_EQ(read_file(image_), earlier);
  }
}

TEST_F(MakeImage, WarnsOfAKernelThatIsTooLargeForUefi) {
  // The largest size without the warning, 0x5000 bytes short of 32 MiB, and the next one. Both
  // must still be compressed.
  for (const size_t size : {0x1FFB000u, 0x1FFB001u}) {
    const std::string output = run(make_image_command(scratch_.put("kernel", bytes(size)), image_));
    EXPECT_THAT(output, HasSubstr("Compressing"));
    EXPECT_EQ(output.find("only a boot loader can start") != output.npos, size > 0x1FFB000) << output;
  }
}

TEST_F(MakeImage, TakesTheKernelFigureFromABuildSetting) {
  ASSERT_EQ(make({}, local_libraries + " -DKESTU_KERNEL_FIGURE=375000").status, 0);
  const bytes file = read_file(scratch_ / "build/kestu.img");
  // Follows the word at 0x38 to the size table and reads its fourth word, which is 0 in a build
  // without the setting.
  EXPECT_EQ(value_at(file, value_at(file, 0x38) + 12), 375'000u);
}

TEST_F(MakeImage, SaysWhatItWantedWhenADownloadFails) {
  const path apt = scratch_.put("bin/apt-get", bytes_of("#!/bin/sh\nexit 100\n"));
  // Without the execute permission the search through PATH would pass over this script and find
  // the real apt-get.
  permissions(apt, std::filesystem::perms::owner_all);

  const outcome result = make({"PATH=" + apt.parent_path().string() + ":" + getenv("PATH")}, "");
  EXPECT_NE(result.status, 0);
  EXPECT_THAT(result.output, HasSubstr("arm-trusted-firmware_2.8.0+dfsg.orig.tar.xz"));
  // The output must also name the setting that points the build at a local copy.
  EXPECT_THAT(result.output, HasSubstr("KESTU_LIBFDT_DIR"));
}

}  // namespace
