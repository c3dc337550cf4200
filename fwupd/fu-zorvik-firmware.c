/*
 * Copyright 2025 Zorvik
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

#include "config.h"

#include "fu-zorvik-firmware.h"

/*
 * The cabinet's payload: a 20-byte header, then the images back to back.
 *
 *   0  "ZVKF"
 *   4  u8  format, 1
 *   5  u8  target: 0 mouse, 1 dongle
 *   6  u8  family: 1 DCDU, 0 23DG
 *   7  u8  number of images: 1 for DCDU, 2 for 23DG
 *   8  u16 version, little-endian (shown as four hex digits)
 *  10  u16 reserved, 0
 *  12  u32 length of image 1, little-endian
 *  16  u32 length of image 2, 0 without one
 */
#define FU_ZORVIK_FIRMWARE_HEADER_SIZE 20
/* 23DG sequence numbers are 16 bits and start at 1 */
#define FU_ZORVIK_FIRMWARE_IMAGE_MAX (0xFFFFu * 64u)

struct _FuZorvikFirmware {
	FuFirmware parent_instance;
	guint8 target;
	gboolean dcdu_family;
};

G_DEFINE_TYPE(FuZorvikFirmware, fu_zorvik_firmware, FU_TYPE_FIRMWARE)

const gchar *
fu_zorvik_firmware_get_target(FuZorvikFirmware *self)
{
	g_return_val_if_fail(FU_IS_ZORVIK_FIRMWARE(self), NULL);
	return self->target == 0 ? "mouse" : "dongle";
}

gboolean
fu_zorvik_firmware_get_dcdu_family(FuZorvikFirmware *self)
{
	g_return_val_if_fail(FU_IS_ZORVIK_FIRMWARE(self), FALSE);
	return self->dcdu_family;
}

static gchar *
fu_zorvik_firmware_convert_version(FuFirmware *firmware, guint64 version_raw)
{
	return g_strdup_printf("%04X", (guint)version_raw);
}

static gboolean
fu_zorvik_firmware_parse(FuFirmware *firmware,
			 GInputStream *stream,
			 FuFirmwareParseFlags flags,
			 GError **error)
{
	FuZorvikFirmware *self = FU_ZORVIK_FIRMWARE(firmware);
	const guint8 *buf;
	gsize bufsz = 0;
	gsize streamsz = 0;
	gsize offset = FU_ZORVIK_FIRMWARE_HEADER_SIZE;
	guint8 count;
	g_autoptr(GBytes) blob = NULL;

	if (!fu_input_stream_size(stream, &streamsz, error))
		return FALSE;
	if (streamsz < FU_ZORVIK_FIRMWARE_HEADER_SIZE) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_INVALID_FILE,
			    "%u bytes are too few for the header",
			    (guint)streamsz);
		return FALSE;
	}
	blob = fu_input_stream_read_bytes(stream, 0, streamsz, NULL, error);
	if (blob == NULL)
		return FALSE;
	buf = g_bytes_get_data(blob, &bufsz);
	if (memcmp(buf, "ZVKF", 4) != 0 || buf[4] != 1) {
		g_set_error_literal(error,
				    FWUPD_ERROR,
				    FWUPD_ERROR_INVALID_FILE,
				    "not a zorvik firmware file");
		return FALSE;
	}
	if (buf[5] > 1 || buf[6] > 1) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_INVALID_FILE,
			    "unknown target %u or family %u",
			    buf[5],
			    buf[6]);
		return FALSE;
	}
	self->target = buf[5];
	self->dcdu_family = buf[6] == 1;
	count = buf[7];
	if (count != (self->dcdu_family ? 1 : 2)) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_INVALID_FILE,
			    "%u images for the %s family, expected %u",
			    count,
			    self->dcdu_family ? "DCDU" : "23DG",
			    self->dcdu_family ? 1u : 2u);
		return FALSE;
	}
	fu_firmware_set_version_raw(firmware, fu_memread_uint16(buf + 8, G_LITTLE_ENDIAN));

	for (guint i = 0; i < count; i++) {
		guint32 length = fu_memread_uint32(buf + 12 + 4 * i, G_LITTLE_ENDIAN);
		g_autoptr(GBytes) image_blob = NULL;
		g_autoptr(FuFirmware) image = NULL;
		if (length == 0 || length > FU_ZORVIK_FIRMWARE_IMAGE_MAX) {
			g_set_error(error,
				    FWUPD_ERROR,
				    FWUPD_ERROR_INVALID_FILE,
				    "image %u has %u bytes (1 to %u allowed)",
				    i + 1,
				    length,
				    FU_ZORVIK_FIRMWARE_IMAGE_MAX);
			return FALSE;
		}
		if (length > bufsz - offset) {
			g_set_error(error,
				    FWUPD_ERROR,
				    FWUPD_ERROR_INVALID_FILE,
				    "image %u is cut short: %u bytes, %u in the file",
				    i + 1,
				    length,
				    (guint)(bufsz - offset));
			return FALSE;
		}
		image_blob = g_bytes_new_from_bytes(blob, offset, length);
		image = fu_firmware_new_from_bytes(image_blob);
		fu_firmware_set_idx(image, i + 1);
		if (!fu_firmware_add_image(firmware, image, error))
			return FALSE;
		offset += length;
	}
	if (offset != bufsz) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_INVALID_FILE,
			    "%u bytes after the last image",
			    (guint)(bufsz - offset));
		return FALSE;
	}
	return TRUE;
}

static void
fu_zorvik_firmware_init(FuZorvikFirmware *self)
{
	fu_firmware_set_version_format(FU_FIRMWARE(self), FWUPD_VERSION_FORMAT_PLAIN);
	fu_firmware_set_images_max(FU_FIRMWARE(self), 2);
}

static void
fu_zorvik_firmware_class_init(FuZorvikFirmwareClass *klass)
{
	FuFirmwareClass *firmware_class = FU_FIRMWARE_CLASS(klass);
	firmware_class->parse = fu_zorvik_firmware_parse;
	firmware_class->convert_version = fu_zorvik_firmware_convert_version;
}

FuFirmware *
fu_zorvik_firmware_new(void)
{
	return FU_FIRMWARE(g_object_new(FU_TYPE_ZORVIK_FIRMWARE, NULL));
}
