// Each row breaks one rule of the link, and the build has to say which.
#include <gmock/gmock.h>

#include "tests/support/boot_image.h"
#include "tests/support/table.h"

namespace {

// The suffix of source_name tells the compiler whether source is assembly or C++. The message is
// only a part of the expected output.
struct breach {
  const char* name;
  const char* source_name;
  std::string source;
  const char* message;
};

// Stands in for a routine that libfdt calls on behalf of find_usable_memory_start.
const std::string early_routine = "extern \"C\" int __wrap_fdt_next_tag() ";

std::string routine_in(const std::string& section, const std::string& body) {
  return ".section " + section + ", \"ax\"; .type intruder, %function; intruder: " + body +
         "; .size intruder, . - intruder\n";
}

// These rows are built at run time from early_routine, which must stay defined above them or it
// would still be empty. The two heap_end rows differ only in visibility: under -fpic the plain
// declaration is reached through the GOT, the hidden one directly, and each has its own message.
const breach breaches[] = {
    {"TableOfPointers", "a.cpp",
     "static const char* const names[] = {\"a\", \"b\"};"
     "extern \"C\" const char* __wrap_fdt_next_tag(int i) { return names[i]; }",
     "holds the absolute address"},
    {"GotBeforeTheFixup", "a.cpp", "extern int heap_end;" + early_routine + "{ return heap_end; }",
     "__wrap_fdt_next_tag runs before the fix-up but reaches heap_end through the GOT"},
    {"DecoderVariableBeforeTheFixup", "a.cpp",
     "extern int heap_end [[gnu::visibility(\"hidden\")]];" + early_routine + "{ return heap_end; }",
     "runs before the fix-up but uses the zero-initialised variable heap_end"},
    {"DecoderCalledBeforeTheFixup", "a.cpp",
     "extern \"C\" int heap_alloc(int);" + early_routine + "{ return heap_alloc(1); }",
     "heap_alloc runs before the fix-up"},
    {"StrayVariable", "a.cpp", "static int calls;" + early_routine + "{ return ++calls; }",
     "only decompress/ may have zero-initialised variables"},
    {"StaticConstructor", "a.cpp", "extern \"C\" int read_cpsr(); int mode = read_cpsr();",
     "nothing runs static constructors"},
    {"UnknownSection", "a.s", ".section .odd, \"aR\"; .word 1\n", "section .odd has no place"},
    {"NewerInstruction", "a.cpp", early_routine + "{ asm(\".inst 0xE16F0F10\"); return 0; }", "holds 'clz'"},
    {"CodeBeforeTheEntry", "a.s", routine_in(".startup.path", "nop"),
     "boot_entry must follow the header page"},
    {"CacheCodeWithinReachOfTheMove", "a.s", routine_in(".cache.clean", ".space 0x800"),
     "the self-move could overwrite cache code"},
    {"StretchThatStartsEarly", "a.s", routine_in(".cache.dispatch", "nop"),
     "must begin with dispatch_cache_op"},
};

using LinkRule = testing::TestWithParam<breach>;

TEST_P(LinkRule, FailsTheBuildWithAMessage) {
  const scratch_folder scratch;
  const path source = scratch.put(GetParam().source_name, bytes_of(GetParam().source));
  command arguments{"-fpic", "-fno-exceptions", source};
  // The linker then sends calls of fdt_next_tag to the row's __wrap_fdt_next_tag. A row without
  // that function must not get the option, or the link would fail over the undefined name and not
  // over the rule under test.
  if (GetParam().source.find("__wrap_") != std::string::npos) arguments.push_back("-Wl,--wrap=fdt_next_tag");

  const outcome result =
      try_run(make_image_command(scratch.put("kernel", {{1}}), scratch / "image", arguments));
  EXPECT_NE(result.status, 0);
  // The status alone would also accept a row that merely fails to compile; the text ties the
  // failure to its rule.
  EXPECT_THAT(result.output, testing::HasSubstr(GetParam().message));
  // A build that reports a breach must not leave an image that someone could go on to use.
  EXPECT_FALSE(exists(scratch / "image"));
}
FOR_EACH_ROW(LinkRule, breaches);

}  // namespace
