#pragma once

// Reports what the kernel's r2 points to: a device tree, a tag list or nothing.
void report_boot_data(const void* data);
