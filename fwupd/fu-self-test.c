/*
 * Copyright 2025 Zorvik
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

#include "config.h"

#include "fu-zorvik-firmware.h"

/* built from XML, written, parsed back and exported: the same bytes each way */
static void
fu_zorvik_firmware_xml_func(void)
{
	gboolean ret;
	g_autofree gchar *filename = NULL;
	g_autofree gchar *csum1 = NULL;
	g_autofree gchar *csum2 = NULL;
	g_autofree gchar *xml_out = NULL;
	g_autofree gchar *xml_src = NULL;
	/* firmware1 is built from the XML file, firmware3 is parsed from the bytes it writes, and
	   firmware2 is built from the XML that firmware3 exports. */
	g_autoptr(FuFirmware) firmware1 = fu_zorvik_firmware_new();
	g_autoptr(FuFirmware) firmware2 = fu_zorvik_firmware_new();
	g_autoptr(FuFirmware) firmware3 = fu_zorvik_firmware_new();
	g_autoptr(GBytes) fw = NULL;
	g_autoptr(GBytes) fw3 = NULL;
	g_autoptr(GBytes) image2 = NULL;
	g_autoptr(GError) error = NULL;

	/* G_TEST_DIST resolves against G_TEST_SRCDIR, for which main() sets a default. */
	filename = g_test_build_filename(G_TEST_DIST, "tests", "zorvik.builder.xml", NULL);
	ret = g_file_get_contents(filename, &xml_src, NULL, &error);
	g_assert_no_error(error);
	g_assert_true(ret);
	ret = fu_firmware_build_from_xml(firmware1, xml_src, &error);
	g_assert_no_error(error);
	g_assert_true(ret);
	fw = fu_firmware_write(firmware1, &error);
	g_assert_no_error(error);
	g_assert_nonnull(fw);
	g_assert_cmpint(g_bytes_get_size(fw), ==, 20 + 130 + 70); /* the header, then both images */
	csum1 = g_compute_checksum_for_bytes(G_CHECKSUM_SHA1, fw);
	/* A fixed checksum pins the format itself. If writer and parser changed in the same way, the
	   round trip below would still succeed, and only this would fail. */
	g_assert_cmpstr(csum1, ==, "156e8b514a8672529b1874c5046bd1200c763e22");

	/* parse what was written, and write it again */
	ret = fu_firmware_parse_bytes(firmware3, fw, 0x0, FU_FIRMWARE_PARSE_FLAG_NONE, &error);
	g_assert_no_error(error);
	g_assert_true(ret);
	g_assert_cmpstr(fu_zorvik_firmware_get_target(FU_ZORVIK_FIRMWARE(firmware3)), ==, "dongle");
	/* False stands for the other family, which the export below names "23dg". */
	g_assert_false(fu_zorvik_firmware_get_dcdu_family(FU_ZORVIK_FIRMWARE(firmware3)));
	g_assert_cmpint(fu_firmware_get_version_raw(firmware3), ==, 0x0125);
	/* The version is shown as four hex digits with the leading zero kept and no dots. */
	g_assert_cmpstr(fu_firmware_get_version(firmware3), ==, "0125");
	/* Images are numbered from 1, so index 2 is the second one, the 70 bytes at the end of the
	   file. */
	image2 = fu_firmware_get_image_by_idx_bytes(firmware3, 2, &error);
	g_assert_no_error(error);
	g_assert_cmpint(g_bytes_get_size(image2), ==, 70);
	fw3 = fu_firmware_write(firmware3, &error);
	g_assert_no_error(error);
	/* Compares length and content, so parsing must have kept everything that the writer needs. */
	g_assert_true(g_bytes_equal(fw, fw3));

	/* export and build again */
	xml_out =
	    fu_firmware_export_to_xml(firmware3, FU_FIRMWARE_EXPORT_FLAG_INCLUDE_DEBUG, &error);
	g_assert_no_error(error);
	g_assert_nonnull(g_strstr_len(xml_out, -1, "<target>dongle</target>"));
	g_assert_nonnull(g_strstr_len(xml_out, -1, "<family>23dg</family>"));
	ret = fu_firmware_build_from_xml(firmware2, xml_out, &error);
	g_assert_no_error(error);
	g_assert_true(ret);
	csum2 = fu_firmware_get_checksum(firmware2, G_CHECKSUM_SHA1, &error);
	g_assert_no_error(error);
	/* Equal checksums show that the exported XML carries all that goes into the written bytes. */
	g_assert_cmpstr(csum1, ==, csum2);
}

/* a payload that is not exactly the header and its images is refused */
static void
fu_zorvik_firmware_parse_func(void)
{
	/* Each case but the first makes one change to a valid file of 220 bytes. In "image-too-long"
	   0x83 is 131, one more than the first image has, and "header-only" cuts 200 bytes and leaves
	   the 20 of the header. */
	struct {
		const gchar *name;
		gsize offset; /* of the byte to change, or G_MAXSIZE */
		guint8 value;
		gssize delta; /* bytes added to (or cut from) the end */
	} cases[] = {
	    {"complete", G_MAXSIZE, 0, 0},
	    {"magic", 0, 'X', 0},
	    {"format", 4, 2, 0},
	    {"target", 5, 2, 0},
	    {"family", 6, 2, 0},
	    {"count", 7, 1, 0},
	    {"image-too-long", 12, 0x83, 0},
	    {"image-empty", 16, 0x00, 0},
	    {"cut-short", G_MAXSIZE, 0, -1},
	    {"trailing", G_MAXSIZE, 0, 1},
	    {"header-only", G_MAXSIZE, 0, -200},
	};
	g_autofree gchar *filename = NULL;
	g_autofree gchar *xml_src = NULL;
	g_autoptr(FuFirmware) firmware = fu_zorvik_firmware_new();
	g_autoptr(GBytes) fw = NULL;
	g_autoptr(GError) error = NULL;

	filename = g_test_build_filename(G_TEST_DIST, "tests", "zorvik.builder.xml", NULL);
	g_assert_true(g_file_get_contents(filename, &xml_src, NULL, &error));
	g_assert_true(fu_firmware_build_from_xml(firmware, xml_src, &error));
	fw = fu_firmware_write(firmware, &error);
	g_assert_no_error(error);

	/* Every case starts from a fresh copy of the valid bytes, so changes do not add up. */
	for (guint i = 0; i < G_N_ELEMENTS(cases); i++) {
		gsize bufsz = g_bytes_get_size(fw);
		gboolean ret;
		g_autoptr(GByteArray) buf = g_byte_array_new();
		g_autoptr(GBytes) blob = NULL;
		g_autoptr(FuFirmware) firmware_tmp = fu_zorvik_firmware_new();
		g_autoptr(GError) error_local = NULL;

		g_test_message("case %s", cases[i].name);
		fu_byte_array_append_bytes(buf, fw);
		if (cases[i].offset != G_MAXSIZE)
			buf->data[cases[i].offset] = cases[i].value;
		/* A positive delta appends a single byte whatever its size, so it has to be 1. Otherwise
		   the array is resized: the unsigned sum wraps, so 220 with -1 gives 219, and a delta of 0
		   keeps the length. */
		if (cases[i].delta > 0)
			fu_byte_array_append_uint8(buf, 0xFF);
		else
			g_byte_array_set_size(buf, bufsz + cases[i].delta);
		blob = g_bytes_new(buf->data, buf->len);
		ret = fu_firmware_parse_bytes(firmware_tmp,
					      blob,
					      0x0,
					      FU_FIRMWARE_PARSE_FLAG_NONE,
					      &error_local);
		/* Only "complete" gets here. Its success shows that the unchanged bytes are valid, so the
		   other cases fail because of their one change. */
		if (cases[i].offset == G_MAXSIZE && cases[i].delta == 0) {
			g_assert_no_error(error_local);
			g_assert_true(ret);
		} else {
			g_assert_false(ret);
			g_assert_nonnull(error_local);
			/* Only the error domain is compared, which leaves each case free to fail with its own
			   code. */
			g_assert_true(error_local->domain == FWUPD_ERROR);
		}
	}
}

/* a DCDU payload has one image, and no length for a second one */
static void
fu_zorvik_firmware_dcdu_func(void)
{
	const gchar *xml = "<firmware gtype=\"FuZorvikFirmware\">\n"
			   "  <version_raw>0x1016</version_raw>\n"
			   "  <target>mouse</target>\n"
			   "  <family>dcdu</family>\n"
			   "  <firmware><idx>1</idx><data>aGVsbG8gd29ybGQ=</data></firmware>\n"
			   "</firmware>\n";
	gboolean ret;
	g_autoptr(FuFirmware) firmware = fu_zorvik_firmware_new();
	g_autoptr(FuFirmware) firmware2 = fu_zorvik_firmware_new();
	g_autoptr(FuFirmware) firmware3 = fu_zorvik_firmware_new();
	g_autoptr(GByteArray) buf = g_byte_array_new();
	g_autoptr(GBytes) fw = NULL;
	g_autoptr(GBytes) fw_bad = NULL;
	g_autoptr(GError) error = NULL;

	ret = fu_firmware_build_from_xml(firmware, xml, &error);
	g_assert_no_error(error);
	g_assert_true(ret);
	fw = fu_firmware_write(firmware, &error);
	g_assert_no_error(error);
	/* Sixteen base64 characters with one pad character carry 11 bytes, which follow the 20-byte
	   header. */
	g_assert_cmpint(g_bytes_get_size(fw), ==, 20 + 11);
	ret = fu_firmware_parse_bytes(firmware2, fw, 0x0, FU_FIRMWARE_PARSE_FLAG_NONE, &error);
	g_assert_no_error(error);
	g_assert_true(ret);
	g_assert_true(fu_zorvik_firmware_get_dcdu_family(FU_ZORVIK_FIRMWARE(firmware2)));
	g_assert_cmpstr(fu_zorvik_firmware_get_target(FU_ZORVIK_FIRMWARE(firmware2)), ==, "mouse");

	/* the second length is at offset 16 */
	fu_byte_array_append_bytes(buf, fw);
	/* Nothing but the length changes, and the payload stays at 31 bytes. The file now announces a
	   second image, which this family must not have. error is still NULL here, since each earlier
	   call succeeded. */
	buf->data[16] = 0x01;
	fw_bad = g_bytes_new(buf->data, buf->len);
	ret = fu_firmware_parse_bytes(firmware3, fw_bad, 0x0, FU_FIRMWARE_PARSE_FLAG_NONE, &error);
	g_assert_error(error, FWUPD_ERROR, FWUPD_ERROR_INVALID_FILE);
	g_assert_false(ret);
}

/* builder XML names the target and family as the quirks do */
static void
fu_zorvik_firmware_build_func(void)
{
	/* Unknown names have to be refused rather than replaced by a default. "dg23" is close to the
	   valid "23dg", so a near match must not pass either. */
	const gchar *bad[] = {
	    "<firmware gtype=\"FuZorvikFirmware\"><target>keyboard</target></firmware>",
	    "<firmware gtype=\"FuZorvikFirmware\"><family>dg23</family></firmware>",
	};
	/* The firmware and the error belong to one round, so a failure in the first cannot affect the
	   second. */
	for (guint i = 0; i < G_N_ELEMENTS(bad); i++) {
		g_autoptr(FuFirmware) firmware = fu_zorvik_firmware_new();
		g_autoptr(GError) error = NULL;
		g_assert_false(fu_firmware_build_from_xml(firmware, bad[i], &error));
		g_assert_error(error, FWUPD_ERROR, FWUPD_ERROR_INVALID_DATA);
	}
}

int
main(int argc, char **argv)
{
	(void)g_setenv("G_TEST_SRCDIR", SRCDIR, FALSE);
	/* Reads G_TEST_SRCDIR, so the variable has to be set before this call. The FALSE above keeps a
	   value that the caller's environment already has. */
	g_test_init(&argc, &argv, NULL);

	/* only critical and error are fatal */
	g_log_set_fatal_mask(NULL, G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL);

	/* The tests share no objects and depend on no order, so each can be run alone by its path. */
	g_test_add_func("/zorvik/firmware{xml}", fu_zorvik_firmware_xml_func);
	g_test_add_func("/zorvik/firmware{parse}", fu_zorvik_firmware_parse_func);
	g_test_add_func("/zorvik/firmware{dcdu}", fu_zorvik_firmware_dcdu_func);
	g_test_add_func("/zorvik/firmware{build}", fu_zorvik_firmware_build_func);
	return g_test_run();
}
