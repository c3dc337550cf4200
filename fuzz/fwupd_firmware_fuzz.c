/*
 * The fwupd plugin's payload parser, as fwupd's own firmware fuzzer drives it
 * (libfwupdplugin/fu-fuzzer-firmware.c.in), and a property on top: what
 * parses is exactly a header and its images, so writing it back gives the
 * same bytes but for the reserved field, which is written as zero.
 */
#include "config.h"

#include <stdio.h>
#include <stdlib.h>

#include "fu-zorvik-firmware.h"

#define FU_ZORVIK_FUZZ_RESERVED 10 /* offset of the reserved u16 */

int
LLVMFuzzerTestOneInput(const guint8 *data, gsize size);

int
LLVMFuzzerTestOneInput(const guint8 *data, gsize size)
{
	g_autoptr(FuFirmware) firmware = fu_zorvik_firmware_new();
	g_autoptr(GBytes) fw = g_bytes_new(data, size);
	g_autoptr(GBytes) fw2 = NULL;
	const guint8 *buf2;
	gsize bufsz2 = 0;

	(void)g_setenv("G_DEBUG", "fatal-criticals", TRUE);
	(void)g_setenv("FWUPD_FUZZER_RUNNING", "1", TRUE);
	if (!fu_firmware_parse_bytes(firmware, fw, 0x0, FU_FIRMWARE_PARSE_FLAG_NONE, NULL))
		return 0;
	fw2 = fu_firmware_write(firmware, NULL);
	if (fw2 == NULL) {
		fprintf(stderr, "property failed: a parsed payload cannot be written\n");
		abort();
	}
	buf2 = g_bytes_get_data(fw2, &bufsz2);
	if (bufsz2 != size) {
		fprintf(stderr,
			"property failed: %u bytes written for %u\n",
			(guint)bufsz2,
			(guint)size);
		abort();
	}
	for (gsize i = 0; i < size; i++) {
		gboolean reserved =
		    i == FU_ZORVIK_FUZZ_RESERVED || i == FU_ZORVIK_FUZZ_RESERVED + 1;
		if (buf2[i] != (reserved ? 0x0 : data[i])) {
			fprintf(stderr, "property failed: byte %u written differently\n", (guint)i);
			abort();
		}
	}
	return 0;
}
