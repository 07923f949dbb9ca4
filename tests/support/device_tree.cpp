#include "tests/support/device_tree.h"

#include "tests/support/process.h"

// Runs dtc on files in a scratch folder, to turn source text into a tree blob and a blob back into
// source.
bytes compile_tree(const std::string& root, const std::string& preamble) {
  const scratch_folder scratch;
  const path source = scratch.put("tree.dts", bytes_of("/dts-v1/; " + preamble + " / { " + root + " };"));
  run({"dtc", "-q", "-O", "dtb", "-o", scratch / "tree.dtb", source});
  return read_file(scratch / "tree.dtb");
}

std::string decompile_tree(const bytes& tree) {
  const scratch_folder scratch;
  return run({"dtc", "-q", "-I", "dtb", "-O", "dts", scratch.put("tree.dtb", tree)});
}
