// The demo kernel: it reports what it was handed and ends QEMU, with status 0 if it was entered as a
// kernel must be.
#include "arm/cpu.h"
#include "demo/console.h"
#include "demo/tree_report.h"

struct hyp_registers {
  uint32_t hcr, hcptr, hstr, hdcr, vpidr, vmpidr;
};
extern "C" void read_hyp_registers(hyp_registers* out);

namespace {

const char* on_off(uint32_t bit) { return bit ? "on" : "off"; }

void report_hyp_registers() {
  hyp_registers hyp;
  read_hyp_registers(&hyp);
  report("HYP traps", "hcr=", hex{hyp.hcr}, " hcptr=", hex{hyp.hcptr}, " hstr=", hex{hyp.hstr},
         " hdcr=", hex{hyp.hdcr});
  report("HYP identity", "vpidr=", hex{hyp.vpidr}, " vmpidr=", hex{hyp.vmpidr});
}

}  // namespace

extern "C" [[noreturn]] void demo_main(uint32_t r0, uint32_t r1, const void* r2, uint32_t address) {
  const cpu_state cpu = read_cpu_state();
  const bool in_svc_mode = (cpu.cpsr & PSR_MODE) == MODE_SVC;
  const char* mode = cpu.in_hyp_mode() ? "HYP" : in_svc_mode ? "SVC" : "other";

  print("Kestu demo kernel\n");
  report("entry", "address=", hex{address}, " r0=", hex{r0}, " r1=", hex{r1},
         " r2=", hex{reinterpret_cast<uintptr_t>(r2)});
  report("processor", "mode=", mode, " cpsr=", hex{cpu.cpsr}, " control=", hex{cpu.control});
  report("caches", "mmu=", on_off(cpu.control & SCTLR_M), " data=", on_off(cpu.control & SCTLR_C),
         " instruction=", on_off(cpu.control & SCTLR_I));
  if (cpu.in_hyp_mode()) report_hyp_registers();
  report_boot_data(r2);

  const bool sound = r0 == 0 && (in_svc_mode || cpu.in_hyp_mode()) && !(cpu.control & (SCTLR_M | SCTLR_C));
  print(sound ? "The hand-over is sound.\n" : "The hand-over is BROKEN.\n");
  exit_emulator(sound ? 0 : 1);
}
