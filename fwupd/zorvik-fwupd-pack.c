/*
 * Copyright 2025 Zorvik
 * SPDX-License-Identifier: LGPL-2.1-or-later
 *
 * Build-time tool: writes the payload that fu-zorvik-firmware.c reads.
 *   zorvik-fwupd-pack OUTPUT mouse|dongle dcdu|23dg VERSION(hex) IMAGE [IMAGE2]
 */

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Packs one or two image files behind a 20-byte header. The arguments are checked first, then
   every image is opened and measured for its length field, and only then is the output created and
   the images copied in argument order. main closes the images on success and failure alike. The
   exit status is 2 for wrong usage and 1 for a file error. */
static long
file_size(FILE *f)
{
	long sz;
	if (fseek(f, 0, SEEK_END) != 0)
		return -1;
	sz = ftell(f);
	rewind(f);
	return sz;
}

/* Low byte first on any host: 0x012A in 2 bytes becomes 2A 01. */
static void
put_le(unsigned char *at, uint32_t value, int bytes)
{
	for (int i = 0; i < bytes; i++)
		at[i] = (unsigned char)(value >> (8 * i));
}

/* the images it opens are left in images[] for the caller to close */
static int
pack(int argc, char **argv, FILE *images[2])
{
	/* The remaining bytes start as zero, so a single image leaves the second length at 0, as the
	   reader requires. */
	unsigned char header[20] = {'Z', 'V', 'K', 'F', 1};
	FILE *out;
	int dcdu;
	int count;
	int rc = 1;

	if (argc < 6 || argc > 7) {
		fprintf(stderr,
			"usage: %s OUTPUT mouse|dongle dcdu|23dg VERSION IMAGE [IMAGE2]\n",
			argv[0]);
		return 2;
	}
	dcdu = strcmp(argv[3], "dcdu") == 0;
	count = argc - 5;
	if (count != (dcdu ? 1 : 2)) {
		fprintf(stderr, "%s: %d images for %s\n", argv[0], count, argv[3]);
		return 2;
	}
	header[5] = strcmp(argv[2], "mouse") == 0 ? 0 : 1;
	header[6] = (unsigned char)dcdu;
	header[7] = (unsigned char)count;
	put_le(header + 8, (uint32_t)strtoul(argv[4], NULL, 16), 2);
	for (int i = 0; i < count; i++) {
		long sz;
		images[i] = fopen(argv[5 + i], "rb");
		/* An empty file is refused too. Measuring rewinds the file, so the copy below starts at
		   its first byte. */
		if (images[i] == NULL || (sz = file_size(images[i])) <= 0) {
			perror(argv[5 + i]);
			return 1;
		}
		put_le(header + 12 + 4 * i, (uint32_t)sz, 4);
	}
	out = fopen(argv[1], "wb");
	if (out == NULL) {
		perror(argv[1]);
		return 1;
	}
	rc = fwrite(header, 1, sizeof(header), out) == sizeof(header) ? 0 : 1;
	for (int i = 0; i < count && rc == 0; i++) {
		unsigned char buf[65536];
		size_t n;
		while ((n = fread(buf, 1, sizeof(buf), images[i])) > 0) {
			if (fwrite(buf, 1, n, out) != n) {
				rc = 1;
				break;
			}
		}
	}
	/* Buffered data may reach the disk only now, so a full disk can first show up here. */
	if (fclose(out) != 0)
		rc = 1;
	if (rc != 0)
		fprintf(stderr, "%s: write failed\n", argv[1]);
	return rc;
}

int
main(int argc, char **argv)
{
	FILE *images[2] = {NULL, NULL};
	int rc = pack(argc, argv, images);
	for (int i = 0; i < 2; i++) {
		if (images[i] != NULL)
			fclose(images[i]);
	}
	return rc;
}
