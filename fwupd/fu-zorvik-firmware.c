/*
 * Copyright 2025 Zorvik
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

#include "config.h"

#include "fu-zorvik-firmware.h"
#include "fu-zorvik-struct.h"

/* the cabinet's payload: FuStructZorvikFirmwareHdr, then the images back to back */

/* 23DG sequence numbers are 16 bits and start at 1 */
#define FU_ZORVIK_FIRMWARE_IMAGE_MAX (0xFFFFu * 64u)

/* Holds what the payload header says beyond the images and version, which the parent FuFirmware
   keeps. Parse fills both fields from a file and build from XML. Write and export read them back,
   so either source can feed either output. The family also decides how many images parse accepts
   and write asks for. */
struct _FuZorvikFirmware {
	FuFirmware parent_instance;
	FuZorvikTarget target;
	FuZorvikFamily family;
};

G_DEFINE_TYPE(FuZorvikFirmware, fu_zorvik_firmware, FU_TYPE_FIRMWARE)

const gchar *
fu_zorvik_firmware_get_target(FuZorvikFirmware *self)
{
	g_return_val_if_fail(FU_IS_ZORVIK_FIRMWARE(self), NULL);
	return fu_zorvik_target_to_string(self->target);
}

/* TRUE stands for the one-image family. FALSE covers the other family and also an object that
   fails the type check. */
gboolean
fu_zorvik_firmware_get_dcdu_family(FuZorvikFirmware *self)
{
	g_return_val_if_fail(FU_IS_ZORVIK_FIRMWARE(self), FALSE);
	return self->family == FU_ZORVIK_FAMILY_DCDU;
}

/* Any value other than DCDU counts as two images, so parse rejects unknown families before it
   relies on this number. */
static guint
fu_zorvik_firmware_image_count(FuZorvikFirmware *self)
{
	return self->family == FU_ZORVIK_FAMILY_DCDU ? 1 : 2;
}

/* NULL marks a value outside the two families; parse uses that as its validity test. The strings
   are the ones build accepts, so exported XML can be read back. */
static const gchar *
fu_zorvik_firmware_family_to_string(FuZorvikFamily family)
{
	if (family == FU_ZORVIK_FAMILY_DCDU)
		return "dcdu";
	if (family == FU_ZORVIK_FAMILY_DG23)
		return "23dg";
	return NULL;
}

/* Four upper-case hex digits with leading zeros, the notation the pack tool takes for VERSION: raw
   0x012A gives "012A". */
static gchar *
fu_zorvik_firmware_convert_version(FuFirmware *firmware, guint64 version_raw)
{
	return g_strdup_printf("%04X", (guint)version_raw);
}

static void
fu_zorvik_firmware_export(FuFirmware *firmware, FuFirmwareExportFlags flags, XbBuilderNode *bn)
{
	FuZorvikFirmware *self = FU_ZORVIK_FIRMWARE(firmware);
	fu_xmlb_builder_insert_kv(bn, "target", fu_zorvik_target_to_string(self->target));
	fu_xmlb_builder_insert_kv(bn, "family", fu_zorvik_firmware_family_to_string(self->family));
}

static gboolean
fu_zorvik_firmware_build(FuFirmware *firmware, XbNode *n, GError **error)
{
	FuZorvikFirmware *self = FU_ZORVIK_FIRMWARE(firmware);
	const gchar *tmp;

	/* A missing element is not an error: the field keeps the value it had. */
	tmp = xb_node_query_text(n, "target", NULL);
	if (tmp != NULL) {
		self->target = fu_zorvik_target_from_string(tmp);
		/* Converting the value back and comparing it with the input catches unknown text, whatever
		   value the lookup returned for it. */
		if (g_strcmp0(fu_zorvik_target_to_string(self->target), tmp) != 0) {
			g_set_error(error,
				    FWUPD_ERROR,
				    FWUPD_ERROR_INVALID_DATA,
				    "unknown target %s",
				    tmp);
			return FALSE;
		}
	}
	tmp = xb_node_query_text(n, "family", NULL);
	if (g_strcmp0(tmp, "dcdu") == 0) {
		self->family = FU_ZORVIK_FAMILY_DCDU;
	} else if (g_strcmp0(tmp, "23dg") == 0) {
		self->family = FU_ZORVIK_FAMILY_DG23;
	} else if (tmp != NULL) {
		g_set_error(error, FWUPD_ERROR, FWUPD_ERROR_INVALID_DATA, "unknown family %s", tmp);
		return FALSE;
	}
	return TRUE;
}

/* The header fields are stored before they are checked, so an object whose parse failed may hold
   rejected values and must not be used. */
static gboolean
fu_zorvik_firmware_parse(FuFirmware *firmware,
			 GInputStream *stream,
			 FuFirmwareParseFlags flags,
			 GError **error)
{
	FuZorvikFirmware *self = FU_ZORVIK_FIRMWARE(firmware);
	gsize streamsz = 0;
	/* Start of the next image. It begins just past the header and moves on by each accepted
	   length, since the images have no gaps between them. */
	gsize offset = FU_STRUCT_ZORVIK_FIRMWARE_HDR_SIZE;
	guint8 count;
	guint32 lengths[2] = {0};
	g_autoptr(FuStructZorvikFirmwareHdr) st = NULL;

	if (!fu_input_stream_size(stream, &streamsz, error))
		return FALSE;
	st = fu_struct_zorvik_firmware_hdr_parse_stream(stream, 0x0, error);
	if (st == NULL)
		return FALSE;
	self->target = fu_struct_zorvik_firmware_hdr_get_target(st);
	self->family = fu_struct_zorvik_firmware_hdr_get_family(st);
	if (fu_zorvik_target_to_string(self->target) == NULL ||
	    fu_zorvik_firmware_family_to_string(self->family) == NULL) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_INVALID_FILE,
			    "unknown target %u or family %u",
			    self->target,
			    self->family);
		return FALSE;
	}
	count = fu_struct_zorvik_firmware_hdr_get_image_count(st);
	/* Besides matching the family, this keeps count at 1 or 2, so the loop below stays inside
	   lengths[2]. */
	if (count != fu_zorvik_firmware_image_count(self)) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_INVALID_FILE,
			    "%u images for the %s family, expected %u",
			    count,
			    self->family == FU_ZORVIK_FAMILY_DCDU ? "DCDU" : "23DG",
			    fu_zorvik_firmware_image_count(self));
		return FALSE;
	}
	fu_firmware_set_version_raw(firmware, fu_struct_zorvik_firmware_hdr_get_version(st));

	lengths[0] = fu_struct_zorvik_firmware_hdr_get_image_length1(st);
	lengths[1] = fu_struct_zorvik_firmware_hdr_get_image_length2(st);
	/* The header has room for two lengths in both families; the unused one must be zero. */
	if (count == 1 && lengths[1] != 0) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_INVALID_FILE,
			    "a length of %u bytes for the absent image 2",
			    lengths[1]);
		return FALSE;
	}
	for (guint i = 0; i < count; i++) {
		g_autoptr(GBytes) image_blob = NULL;
		g_autoptr(FuFirmware) image = NULL;
		/* The upper limit works out at 65535 * 64 = 4194240 bytes and applies to both families. */
		if (lengths[i] == 0 || lengths[i] > FU_ZORVIK_FIRMWARE_IMAGE_MAX) {
			g_set_error(error,
				    FWUPD_ERROR,
				    FWUPD_ERROR_INVALID_FILE,
				    "image %u has %u bytes (1 to %u allowed)",
				    i + 1,
				    lengths[i],
				    FU_ZORVIK_FIRMWARE_IMAGE_MAX);
			return FALSE;
		}
		/* Comparing with the remainder avoids overflow in offset + length. The subtraction cannot
		   wrap, because the header has been read and each earlier image fitted. With 100 bytes
		   left, a length of 100 passes and 101 fails. */
		if (lengths[i] > streamsz - offset) {
			g_set_error(error,
				    FWUPD_ERROR,
				    FWUPD_ERROR_INVALID_FILE,
				    "image %u is cut short: %u bytes, %u in the file",
				    i + 1,
				    lengths[i],
				    (guint)(streamsz - offset));
			return FALSE;
		}
		image_blob = fu_input_stream_read_bytes(stream, offset, lengths[i], NULL, error);
		if (image_blob == NULL)
			return FALSE;
		image = fu_firmware_new_from_bytes(image_blob);
		/* Indexes start at 1 because write looks the images up as 1 and 2. */
		fu_firmware_set_idx(image, i + 1);
		if (!fu_firmware_add_image(firmware, image, error))
			return FALSE;
		offset += lengths[i];
	}
	/* The images must end exactly at the end of the file. Offset can only be smaller here, so the
	   difference in the message is the number of surplus bytes. */
	if (offset != streamsz) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_INVALID_FILE,
			    "%u bytes after the last image",
			    (guint)(streamsz - offset));
		return FALSE;
	}
	return TRUE;
}

/* Needs images with indexes 1 to the family's count. All of them are fetched before the header is
   filled, so a missing one fails early. */
static GByteArray *
fu_zorvik_firmware_write(FuFirmware *firmware, GError **error)
{
	FuZorvikFirmware *self = FU_ZORVIK_FIRMWARE(firmware);
	guint count = fu_zorvik_firmware_image_count(self);
	g_autoptr(FuStructZorvikFirmwareHdr) st = fu_struct_zorvik_firmware_hdr_new();
	/* Owns a reference to each blob and drops them on every return, including the early one. */
	g_autoptr(GPtrArray) blobs = g_ptr_array_new_with_free_func((GDestroyNotify)g_bytes_unref);

	for (guint i = 1; i <= count; i++) {
		GBytes *blob = fu_firmware_get_image_by_idx_bytes(firmware, i, error);
		if (blob == NULL) {
			g_prefix_error(error, "image %u: ", i);
			return NULL;
		}
		g_ptr_array_add(blobs, blob);
	}
	fu_struct_zorvik_firmware_hdr_set_target(st, self->target);
	fu_struct_zorvik_firmware_hdr_set_family(st, self->family);
	fu_struct_zorvik_firmware_hdr_set_image_count(st, count);
	/* The header field has 16 bits; the cast keeps the low ones. */
	fu_struct_zorvik_firmware_hdr_set_version(st,
						  (guint16)fu_firmware_get_version_raw(firmware));
	fu_struct_zorvik_firmware_hdr_set_image_length1(
	    st,
	    (guint32)g_bytes_get_size(g_ptr_array_index(blobs, 0)));
	if (count > 1) {
		fu_struct_zorvik_firmware_hdr_set_image_length2(
		    st,
		    (guint32)g_bytes_get_size(g_ptr_array_index(blobs, 1)));
	}
	/* Index order again, matching length 1 and length 2, so that parse cuts the data at the same
	   places. */
	for (guint i = 0; i < blobs->len; i++)
		fu_byte_array_append_bytes(st->buf, g_ptr_array_index(blobs, i));
	/* Taking the buffer out of the struct leaves its automatic cleanup nothing to free; the caller
	   owns the result. */
	return g_steal_pointer(&st->buf);
}

static void
fu_zorvik_firmware_init(FuZorvikFirmware *self)
{
	fu_firmware_set_version_format(FU_FIRMWARE(self), FWUPD_VERSION_FORMAT_PLAIN);
	/* The larger family has two images, so adding a third is refused. */
	fu_firmware_set_images_max(FU_FIRMWARE(self), 2);
}

static void
fu_zorvik_firmware_class_init(FuZorvikFirmwareClass *klass)
{
	FuFirmwareClass *firmware_class = FU_FIRMWARE_CLASS(klass);
	firmware_class->parse = fu_zorvik_firmware_parse;
	firmware_class->convert_version = fu_zorvik_firmware_convert_version;
	firmware_class->write = fu_zorvik_firmware_write;
	firmware_class->export = fu_zorvik_firmware_export;
	firmware_class->build = fu_zorvik_firmware_build;
}

FuFirmware *
fu_zorvik_firmware_new(void)
{
	return FU_FIRMWARE(g_object_new(FU_TYPE_ZORVIK_FIRMWARE, NULL));
}
