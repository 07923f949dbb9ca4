#pragma once

// Stops devices behind PCI bridges from writing to memory while the kernel has yet to set its IOMMU up.
// Failures are reported or passed over; none ends the boot.
void disable_pci_bus_mastering();
