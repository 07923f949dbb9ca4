# The front door. CMake does the building, in $(BUILD)/arm for the image and $(BUILD)/host for the tests.
#
#   make image [KERNEL=file] [IMAGE=file]   wrap a raw kernel (by default the demo kernel)
#   make run [ROAD=loader] [CMDLINE=text] [INITRD=file]
#                                           boot that image in QEMU, from UEFI or from a boot loader
#   make test                               run every test
#   make bench [KERNEL=file]                count the instructions of a boot (by default of a large sample)
#   make format, make format-check, make clean
#
# CMAKE_FLAGS passes settings on to CMake, QEMU_FLAGS to QEMU.

BUILD = build
kernel_is_default := $(filter undefined,$(origin KERNEL))
KERNEL ?= $(BUILD)/arm/demo/demo.bin
IMAGE ?= $(BUILD)/kestu.img

# What the user typed reaches the recipes through the environment, so that neither make nor the
# shell reads a meaning into any character of it.
verbatim = $(if $(filter file,$(origin $1)),$($1),$(value $1))
$(foreach name,KERNEL IMAGE CMDLINE INITRD,$(eval override export $(name) := $$(call verbatim,$(name))))

CONFIGURE = cmake -S . -G Ninja >/dev/null
SOURCES = $(shell find . -path ./$(BUILD) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)

MAKEFLAGS += --no-print-directory
.SILENT:
.NOTPARALLEL:
.PHONY: image run test bench format format-check clean objects

image: objects
	scripts/make_image.py --objects $(BUILD)/arm --elf $(BUILD)/kestu.elf -- "$$KERNEL" "$$IMAGE"

run: image
	scripts/setup.sh run
	scripts/run.sh "$$IMAGE" $(QEMU_FLAGS)

test: objects
	scripts/setup.sh run test
	cmake --build $(BUILD)/arm --target test_programs
	$(CONFIGURE) -B $(BUILD)/host
	cmake --build $(BUILD)/host
	ctest --test-dir $(BUILD)/host --parallel $$(nproc) --output-on-failure --no-tests=error $(CTEST_FLAGS)

bench: objects
	scripts/setup.sh run
	scripts/bench.py --objects $(BUILD)/arm $(if $(kernel_is_default),,-- "$$KERNEL")

objects:
	scripts/setup.sh image
	$(CONFIGURE) -B $(BUILD)/arm $(CMAKE_FLAGS) \
	  $(if $(wildcard $(BUILD)/arm/CMakeCache.txt),,--toolchain cmake/arm-none-eabi.cmake)
	cmake --build $(BUILD)/arm

format:
	scripts/setup.sh format
	clang-format -i $(SOURCES)

format-check:
	scripts/setup.sh format
	clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf $(BUILD)
