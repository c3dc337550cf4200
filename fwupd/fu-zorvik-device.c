/*
 * Copyright 2025 Zorvik
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

#include "config.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "fu-zorvik-common.h"
#include "fu-zorvik-device.h"
#include "fu-zorvik-firmware.h"
#include "fu-zorvik-struct.h"

/*
 * One class for both modes: the normal firmware (detach switches it to its
 * bootloader) and the bootloader (Flags = is-bootloader in the quirk file),
 * which takes the images and, on attach, restarts into the new firmware.
 */
struct _FuZorvikDevice {
	FuHidrawDevice parent_instance;
	/* Owned copy of the ZorvikTarget quirk, NULL until that key is read; probe refuses the device
	   while it is NULL, so later code can print it in messages. */
	gchar *target; /* "mouse" or "dongle" */
	gboolean dcdu_family;
	/* Compared with bInterfaceNumber in probe. 0 is a valid interface number, so
	   has_update_interface tells "given as 0" from "not given". */
	guint8 update_interface;
	/* Goes into the length field of the 23DG bootloader entry command; a DCDU device is sent 0
	   there instead. */
	guint16 entry_code;
	/* Index 0 belongs to image 1 and index 1 to image 2. A DCDU device uses index 0 alone. */
	guint32 image_lengths[2]; /* what its bootloader takes; 0 for none */
	/* Set by a successful write, carried to the re-enumerated object by replace, then used once
	   and cleared by reload. */
	guint16 version_expected; /* what the last write carried; 0 for none */
	/* TRUE from just before the lock and Start until the last image's checksum has matched; while
	   it is TRUE, attach sends no Finish. */
	gboolean write_incomplete;
	/* which quirk keys were given: none has a default */
	gboolean has_family;
	gboolean has_update_interface;
	/* Needed only by a 23DG device in its normal firmware, as that is the one case where the entry
	   code is sent. */
	gboolean has_entry_code;
};

/* This also defines fu_zorvik_device_parent_class, through which probe and finalize call the
   parent's versions. */
G_DEFINE_TYPE(FuZorvikDevice, fu_zorvik_device, FU_TYPE_HIDRAW_DEVICE)

static FuZorvikTag
fu_zorvik_device_tag(FuZorvikDevice *self)
{
	/* The same tag goes into outgoing commands and is compared with the one in replies, so a
	   device set to the wrong family fails at its first reply. */
	return self->dcdu_family ? FU_ZORVIK_TAG_DCDU : FU_ZORVIK_TAG_DG23;
}

/* a tag as its four characters when they are printable, else in hex */
static gchar *
fu_zorvik_device_tag_text(guint32 tag)
{
	/* Four characters and a fifth byte that stays zero, so the text is terminated when all four
	   are filled in. */
	gchar text[5] = {0};
	for (guint i = 0; i < 4; i++) {
		/* The lowest byte comes first: 0x44434241 gives 0x41, 0x42, 0x43, 0x44 and so the text
		   "ABCD". */
		gchar c = (gchar)(tag >> (8 * i));
		/* One unprintable byte turns the whole tag into hex: 0x00434241 is shown as 0x00434241,
		   not as a cut-off "ABC". */
		if (!g_ascii_isprint(c))
			return g_strdup_printf("0x%08X", tag);
		text[i] = c;
	}
	return g_strdup_printf("\"%s\"", text);
}

/*
 * One writer per device across programs: an exclusive flock on the open node,
 * held only while the plugin converses with the device. zorvik-updater takes
 * the same lock on its own descriptor; the kernel drops it with the
 * descriptor, so no failure path leaves it held, and only someone who can
 * open the node can hold it.
 */
typedef struct {
	/* Borrowed from the device's IO channel and never closed here; -1 while no lock is held. */
	gint fd;
} FuZorvikDeviceLock;

/* Runs when a holder's g_autoptr goes out of scope, on success and on error alike. The unlock has
   to be explicit because the descriptor stays open in the IO channel after the operation ends. */
static void
fu_zorvik_device_lock_free(FuZorvikDeviceLock *lock)
{
	/* -1 is what an emulated device and a failed lock attempt leave behind, and then there is
	   nothing to release. */
	if (lock->fd >= 0)
		(void)flock(lock->fd, LOCK_UN);
	g_free(lock);
}

/* With this, a function keeps the lock for as long as its g_autoptr variable lives, so that
   variable has to be declared at function scope and not inside a smaller block. */
G_DEFINE_AUTOPTR_CLEANUP_FUNC(FuZorvikDeviceLock, fu_zorvik_device_lock_free)

/* the pid of the process the kernel records as holding a flock on fd, or 0 */
static pid_t
fu_zorvik_device_lock_holder(gint fd)
{
	/* The node is recognised by file system device and inode number, the pair /proc/locks prints.
	   That is st_dev, not the st_rdev of the character device. */
	struct stat st = {0};
	g_autofree gchar *buf = NULL;
	g_auto(GStrv) lines = NULL;

	if (fstat(fd, &st) != 0)
		return 0;
	/* Failing to read the table is no error for the caller: 0 only means that the busy message
	   goes out without a pid. */
	if (!g_file_get_contents("/proc/locks", &buf, NULL, NULL))
		return 0;
	lines = g_strsplit(buf, "\n", -1);
	for (guint i = 0; lines[i] != NULL; i++) {
		guint64 pid = 0;
		guint64 id[3] = {0};
		/* Holds borrowed pointers into tokens and has no free function; tokens owns the strings,
		   and both live for one pass of the loop. */
		g_autoptr(GPtrArray) fields = g_ptr_array_new();
		/* The columns are padded with several spaces, so the split yields empty strings, which the
		   next loop leaves out to get stable field numbers. */
		g_auto(GStrv) tokens = g_strsplit(lines[i], " ", -1);
		g_auto(GStrv) ids = NULL;

		/* "1: FLOCK  ADVISORY  WRITE 1234 00:1a:5678 0 EOF"; waiters have "->" */
		for (guint j = 0; tokens[j] != NULL; j++) {
			if (tokens[j][0] != '\0')
				g_ptr_array_add(fields, tokens[j]);
		}
		/* In a waiter's line "->" takes the place of field 1, so it fails this test just as a
		   POSIX lock does. The empty string after the last newline fails the length test. */
		if (fields->len < 6 || g_strcmp0(g_ptr_array_index(fields, 1), "FLOCK") != 0)
			continue;
		/* Major and minor are hexadecimal and the inode is decimal: "00:1a:5678" means major 0,
		   minor 26, inode 5678. */
		ids = g_strsplit(g_ptr_array_index(fields, 5), ":", -1);
		if (g_strv_length(ids) != 3)
			continue;
		/* A line that does not parse is skipped without an error, as it cannot be matched to the
		   node. */
		if (!fu_strtoull(ids[0], &id[0], 0, G_MAXUINT32, FU_INTEGER_BASE_16, NULL) ||
		    !fu_strtoull(ids[1], &id[1], 0, G_MAXUINT32, FU_INTEGER_BASE_16, NULL) ||
		    !fu_strtoull(ids[2], &id[2], 0, G_MAXUINT64, FU_INTEGER_BASE_10, NULL))
			continue;
		if (id[0] != major(st.st_dev) || id[1] != minor(st.st_dev) || id[2] != st.st_ino)
			continue;
		/* a pid of another pid namespace shows as 0 or -1 */
		if (fu_strtoull(g_ptr_array_index(fields, 4),
				&pid,
				1,
				G_MAXINT32,
				FU_INTEGER_BASE_10,
				NULL) &&
		    (pid_t)pid != getpid()) {
			/* A flock belongs to the open file description, not to the process, so it can outlive
			   the process that took it when a child inherited the descriptor. A pid that no longer
			   exists is therefore not reported. */
			g_autofree gchar *proc = g_strdup_printf("/proc/%u", (guint)pid);
			if (g_file_test(proc, G_FILE_TEST_EXISTS))
				return (pid_t)pid;
		}
		/* The first line that matches the node ends the search, even when its pid is unusable or
		   our own. */
		return 0;
	}
	return 0;
}

/* Returns a lock owned by the caller, or NULL with the error set. Each attempt is non-blocking, so
   a device held elsewhere gives FWUPD_ERROR_BUSY after the retries instead of hanging the daemon. */
static FuZorvikDeviceLock *
fu_zorvik_device_lock(FuZorvikDevice *self, GError **error)
{
	FuIOChannel *io_channel = fu_udev_device_get_io_channel(FU_UDEV_DEVICE(self));
	g_autoptr(FuZorvikDeviceLock) lock = g_new0(FuZorvikDeviceLock, 1);
	pid_t pid;

	/* g_new0 leaves 0 here, which is a valid descriptor; without -1 an early return would make the
	   cleanup unlock descriptor 0. */
	lock->fd = -1;
	/* a replayed emulation has no node to lock */
	if (fu_device_has_flag(FU_DEVICE(self), FWUPD_DEVICE_FLAG_EMULATED))
		return g_steal_pointer(&lock);
	/* Tested after the emulation case, which returns before it ever needs a channel. */
	if (io_channel == NULL) {
		g_set_error_literal(error,
				    FWUPD_ERROR,
				    FWUPD_ERROR_INTERNAL,
				    "the device is not open");
		return NULL;
	}
	/* another updater's probe holds it for microseconds */
	for (guint i = 0; i < FU_ZORVIK_LOCK_TRIES; i++) {
		gint fd = fu_io_channel_unix_get_fd(io_channel);
		if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
			/* Recorded only once flock has succeeded, so that the error returns of this function
			   do not unlock anything. */
			lock->fd = fd;
			return g_steal_pointer(&lock);
		}
		/* EWOULDBLOCK means that somebody else holds the lock and waiting may help; with another
		   errno a retry is pointless and the function fails at once. */
		if (errno != EWOULDBLOCK) {
			g_set_error(error,
				    FWUPD_ERROR,
				    FWUPD_ERROR_INTERNAL,
				    "cannot lock the %s: %s",
				    self->target,
				    fwupd_strerror(errno));
			return NULL;
		}
		/* Every refused try is followed by the sleep, the last one too: 10 tries of 5 ms make the
		   50 ms. */
		fu_device_sleep(FU_DEVICE(self), FU_ZORVIK_LOCK_RETRY_MS);
	}
	/* The holder is looked up after the last refusal and may have let go by then; the pid is then
	   0 and the message below names no process. */
	pid = fu_zorvik_device_lock_holder(fu_io_channel_unix_get_fd(io_channel));
	if (pid > 0) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_BUSY,
			    "the %s is being updated by another program (pid %i)",
			    self->target,
			    (gint)pid);
		return NULL;
	}
	g_set_error(error,
		    FWUPD_ERROR,
		    FWUPD_ERROR_BUSY,
		    "the %s is being updated by another program",
		    self->target);
	return NULL;
}

/* input nobody asked for would be taken for the next reply: at most
 * FU_ZORVIK_DRAIN_LIMIT reports are dropped, more means it floods */
static gboolean
fu_zorvik_device_drain(FuZorvikDevice *self, GError **error)
{
	/* The bound is inclusive, which gives 257 reads: with 256 reports queued, 256 reads drop them
	   and the last one finds the queue empty and succeeds. With 257 queued the loop runs out and
	   the flood error follows. */
	for (guint i = 0; i <= FU_ZORVIK_DRAIN_LIMIT; i++) {
		guint8 buf[FU_ZORVIK_FRAME_SIZE] = {0};
		gsize actual = 0;
		g_autoptr(GError) error_local = NULL;
		/* The zero timeout takes only what is already queued; waiting here would add a delay
		   before each command. */
		if (!fu_udev_device_read(FU_UDEV_DEVICE(self),
					 buf,
					 sizeof(buf),
					 &actual,
					 0,
					 FU_IO_CHANNEL_FLAG_SINGLE_SHOT,
					 &error_local)) {
			/* A timeout is the good outcome here, as it means that the queue is empty. Other
			   errors are passed on, with their code kept behind the prefix. */
			if (g_error_matches(error_local, FWUPD_ERROR, FWUPD_ERROR_TIMED_OUT))
				return TRUE;
			g_propagate_prefixed_error(error,
						   g_steal_pointer(&error_local),
						   "the read failed: ");
			return FALSE;
		}
		if (actual == 0)
			return TRUE;
	}
	g_set_error(error,
		    FWUPD_ERROR,
		    FWUPD_ERROR_INVALID_DATA,
		    "the device kept sending input: %u reports before the command",
		    (guint)FU_ZORVIK_DRAIN_LIMIT);
	return FALSE;
}

/* one output report: report ID 0x00 and 64 bytes */
static gboolean
fu_zorvik_device_send(FuZorvikDevice *self, GByteArray *report, GError **error)
{
	g_autoptr(GError) error_local = NULL;

	if (!fu_udev_device_write(FU_UDEV_DEVICE(self),
				  report->data,
				  report->len,
				  1000,
				  FU_IO_CHANNEL_FLAG_NONE,
				  &error_local)) {
		/* A vanished node gets a message of its own, so that unplugging can be told from a failed
		   transfer. The error code stays the same in both branches. */
		if (g_error_matches(error_local, FWUPD_ERROR, FWUPD_ERROR_NOT_FOUND)) {
			g_propagate_prefixed_error(error,
						   g_steal_pointer(&error_local),
						   "the device is gone: ");
			return FALSE;
		}
		g_propagate_prefixed_error(error,
					   g_steal_pointer(&error_local),
					   "the write failed: ");
		return FALSE;
	}
	return TRUE;
}

/* tag, command word and, for length commands, the length */
static gboolean
fu_zorvik_device_send_cmd(FuZorvikDevice *self, guint16 cmd, guint32 length, GError **error)
{
	g_autoptr(FuStructZorvikCmd) st = fu_struct_zorvik_cmd_new();
	fu_struct_zorvik_cmd_set_tag(st, fu_zorvik_device_tag(self));
	fu_struct_zorvik_cmd_set_cmd(st, cmd);
	/* Commands that have no length are sent with 0 in this field. */
	fu_struct_zorvik_cmd_set_length(st, length);
	return fu_zorvik_device_send(self, st->buf, error);
}

/* polls for one reply, 1 ms apart, at most poll_limit times; a reply is one
 * input report, as long as it came */
static GByteArray *
fu_zorvik_device_receive(FuZorvikDevice *self, guint poll_limit, GError **error)
{
	/* The limit counts polls, each waiting up to 1 ms: 5000 allow about five seconds for Start and
	   100 about a tenth of a second for other replies. */
	for (guint i = 0; i < poll_limit; i++) {
		guint8 buf[FU_ZORVIK_FRAME_SIZE] = {0};
		gsize actual = 0;
		g_autoptr(GError) error_local = NULL;
		if (fu_udev_device_read(FU_UDEV_DEVICE(self),
					buf,
					sizeof(buf),
					&actual,
					1,
					FU_IO_CHANNEL_FLAG_SINGLE_SHOT,
					&error_local)) {
			/* An empty read is not a reply; it uses up one poll and the loop goes on. */
			if (actual > 0) {
				GByteArray *reply = g_byte_array_new();
				/* Only the bytes that arrived are copied, not the full 64, so the parsers see the
				   true length of the reply. The caller owns the array. */
				g_byte_array_append(reply, buf, actual);
				return reply;
			}
			continue;
		}
		if (g_error_matches(error_local, FWUPD_ERROR, FWUPD_ERROR_TIMED_OUT))
			continue;
		/* Anything but a timeout ends the wait at once, since a read error such as a lost device
		   is not cured by polling on. */
		g_propagate_prefixed_error(error,
					   g_steal_pointer(&error_local),
					   "the read failed: ");
		return NULL;
	}
	g_set_error(error,
		    FWUPD_ERROR,
		    FWUPD_ERROR_TIMED_OUT,
		    "no reply after %u polls",
		    poll_limit);
	return NULL;
}

/* The tag is tested first because a command word means something only within its family. A wrong
   command word shows that the reply belongs to another request. */
static gboolean
fu_zorvik_device_check_tag_and_command(FuZorvikDevice *self,
				       guint32 tag,
				       guint16 cmd_seen,
				       guint16 cmd,
				       GError **error)
{
	if (tag != fu_zorvik_device_tag(self)) {
		g_autofree gchar *seen = fu_zorvik_device_tag_text(tag);
		g_autofree gchar *expected = fu_zorvik_device_tag_text(fu_zorvik_device_tag(self));
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_INVALID_DATA,
			    "reply with tag %s, expected %s",
			    seen,
			    expected);
		return FALSE;
	}
	if (cmd_seen != cmd) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_INVALID_DATA,
			    "reply with command word 0x%04X, expected 0x%04X",
			    cmd_seen,
			    cmd);
		return FALSE;
	}
	return TRUE;
}

/* 0x01 is the one value taken as success; any other, 0x00 included, is reported with its number. */
static gboolean
fu_zorvik_device_check_status(guint8 status, GError **error)
{
	if (status != 0x01) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_INVALID_DATA,
			    "reply with status 0x%02X, expected 0x01",
			    status);
		return FALSE;
	}
	return TRUE;
}

/* Both sums are 16 bits wide, so they are compared directly, without masking. */
static gboolean
fu_zorvik_device_check_checksum(guint16 theirs, guint16 checksum, GError **error)
{
	if (theirs != checksum) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_INVALID_DATA,
			    "the device's checksum %04X differs from ours %04X",
			    theirs,
			    checksum);
		return FALSE;
	}
	return TRUE;
}

/* a command with its reply: tag, command word and status */
static gboolean
fu_zorvik_device_command(FuZorvikDevice *self,
			 guint16 cmd,
			 guint32 length,
			 guint poll_limit,
			 GError **error)
{
	g_autoptr(GByteArray) reply = NULL;
	g_autoptr(FuStructZorvikReply) st = NULL;

	/* Draining has to come before sending: afterwards it could swallow the reply itself, and
	   without it a stale report would be read as the answer. */
	if (!fu_zorvik_device_drain(self, error))
		return FALSE;
	if (!fu_zorvik_device_send_cmd(self, cmd, length, error))
		return FALSE;
	/* The caller picks the limit because Start may take seconds while a length command is answered
	   quickly. */
	reply = fu_zorvik_device_receive(self, poll_limit, error);
	if (reply == NULL)
		return FALSE;
	st = fu_struct_zorvik_reply_parse(reply->data, reply->len, 0x0, error);
	if (st == NULL)
		return FALSE;
	/* The status is looked at last, so that a status byte from a foreign or late reply is never
	   taken as the verdict on this command. */
	if (!fu_zorvik_device_check_tag_and_command(self,
						    fu_struct_zorvik_reply_get_tag(st),
						    fu_struct_zorvik_reply_get_cmd(st),
						    cmd,
						    error))
		return FALSE;
	return fu_zorvik_device_check_status(fu_struct_zorvik_reply_get_status(st), error);
}

/* image end: the device answers with its checksum over the frames, after the
 * status for DCDU */
static gboolean
fu_zorvik_device_image_end(FuZorvikDevice *self, guint16 cmd, guint16 checksum, GError **error)
{
	g_autoptr(GByteArray) reply = NULL;

	/* For DCDU nothing is read while the data frames go out, so this also clears whatever came in
	   during them, before the end reply is awaited. */
	if (!fu_zorvik_device_drain(self, error))
		return FALSE;
	if (!fu_zorvik_device_send_cmd(self, cmd, 0, error))
		return FALSE;
	reply = fu_zorvik_device_receive(self, FU_ZORVIK_REPLY_POLL_LIMIT, error);
	if (reply == NULL)
		return FALSE;
	/* The two families lay the end reply out differently, so the family has to pick the parser;
	   the bytes read as status in one are not a status in the other. */
	if (self->dcdu_family) {
		g_autoptr(FuStructZorvikDcduEndReply) st =
		    fu_struct_zorvik_dcdu_end_reply_parse(reply->data, reply->len, 0x0, error);
		if (st == NULL)
			return FALSE;
		if (!fu_zorvik_device_check_tag_and_command(
			self,
			fu_struct_zorvik_dcdu_end_reply_get_tag(st),
			fu_struct_zorvik_dcdu_end_reply_get_cmd(st),
			cmd,
			error))
			return FALSE;
		if (!fu_zorvik_device_check_status(fu_struct_zorvik_dcdu_end_reply_get_status(st),
						   error))
			return FALSE;
		return fu_zorvik_device_check_checksum(
		    fu_struct_zorvik_dcdu_end_reply_get_checksum(st),
		    checksum,
		    error);
	} else {
		/* This reply has no status, so the checksum comparison is the whole verdict on the image. */
		g_autoptr(FuStructZorvikDg23EndReply) st =
		    fu_struct_zorvik_dg23_end_reply_parse(reply->data, reply->len, 0x0, error);
		if (st == NULL)
			return FALSE;
		if (!fu_zorvik_device_check_tag_and_command(
			self,
			fu_struct_zorvik_dg23_end_reply_get_tag(st),
			fu_struct_zorvik_dg23_end_reply_get_cmd(st),
			cmd,
			error))
			return FALSE;
		return fu_zorvik_device_check_checksum(
		    fu_struct_zorvik_dg23_end_reply_get_checksum(st),
		    checksum,
		    error);
	}
}

/* Image 0 stands for the single DCDU image and gets no number: (“length”, 0) gives "image length"
   and ("length", 2) gives "image 2 length". The caller frees the text. */
static gchar *
fu_zorvik_device_step_name(const gchar *what, guint image)
{
	if (image == 0)
		return g_strdup_printf("image %s", what);
	return g_strdup_printf("image %u %s", image, what);
}

/* one data frame; a 23DG bootloader acknowledges each by its number */
static gboolean
fu_zorvik_device_write_frame(FuZorvikDevice *self,
			     const guint8 *frame,
			     guint16 sequence,
			     GError **error)
{
	guint16 acked;
	g_autoptr(FuStructZorvikData) st = fu_struct_zorvik_data_new();
	g_autoptr(FuStructZorvikAck) st_ack = NULL;
	g_autoptr(GByteArray) reply = NULL;

	if (!fu_struct_zorvik_data_set_data(st, frame, FU_ZORVIK_FRAME_SIZE, error))
		return FALSE;
	/* Unlike a command, a frame is sent without draining first. For 23DG the acknowledgement of
	   the previous frame has already been read by then, so the next report should be the one for
	   this frame. */
	if (!fu_zorvik_device_send(self, st->buf, error))
		return FALSE;
	/* A DCDU bootloader does not answer single frames; a damaged frame shows up only in the
	   checksum at the image end. */
	if (self->dcdu_family)
		return TRUE;
	reply = fu_zorvik_device_receive(self, FU_ZORVIK_REPLY_POLL_LIMIT, error);
	if (reply == NULL)
		return FALSE;
	st_ack = fu_struct_zorvik_ack_parse(reply->data, reply->len, 0x0, error);
	if (st_ack == NULL)
		return FALSE;
	acked = fu_struct_zorvik_ack_get_sequence(st_ack);
	/* A number other than the one just sent means that a frame was lost or repeated, and going on
	   would put the following data in the wrong place. */
	if (acked != sequence) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_INVALID_DATA,
			    "acknowledgement for frame %u, expected %u",
			    acked,
			    sequence);
		return FALSE;
	}
	return TRUE;
}

/* one image: length command, data frames (acknowledged by number for 23DG),
 * end command with the checksum over every byte of every frame sent */
static gboolean
fu_zorvik_device_write_image(FuZorvikDevice *self,
			     GBytes *blob,
			     guint image,
			     FuProgress *progress,
			     GError **error)
{
	const guint8 *buf;
	gsize bufsz = 0;
	/* Rounds up to whole frames: 1000 bytes give 1063 / 64 = 16, that is 15 full frames and one
	   with the last 40 bytes. */
	guint frames;
	/* Sums bytes and wraps at 65536. A frame of 64 bytes 0xFF adds 16320, so five of them make
	   81600, which is kept as 16064. */
	guint16 checksum = 0;
	guint16 cmd_length;
	guint16 cmd_end;
	/* Lives outside the frame loop on purpose, as the last frame relies on the bytes left from the
	   one before. It starts as zeros, so an image shorter than one frame is filled up with zeros. */
	guint8 frame[FU_ZORVIK_FRAME_SIZE] = {0};
	g_autofree gchar *step_length = fu_zorvik_device_step_name("length", image);
	g_autofree gchar *step_end = fu_zorvik_device_step_name("end", image);
	g_autofree gchar *image_text = image == 0 ? g_strdup("")
						  : g_strdup_printf(" (image %u)", image);

	if (self->dcdu_family) {
		cmd_length = FU_ZORVIK_DCDU_CMD_IMAGE_LENGTH;
		cmd_end = FU_ZORVIK_DCDU_CMD_IMAGE_END;
	} else {
		/* A 23DG device has its own pair of command words for each image, so the caller has to
		   pass 1 or 2 here; DCDU uses one pair and passes 0. */
		cmd_length = image == 1 ? FU_ZORVIK_DG23_CMD_IMAGE1_LENGTH
					: FU_ZORVIK_DG23_CMD_IMAGE2_LENGTH;
		cmd_end = image == 1 ? FU_ZORVIK_DG23_CMD_IMAGE1_END
				     : FU_ZORVIK_DG23_CMD_IMAGE2_END;
	}
	/* Points into blob, which the caller's array keeps alive until the write is over. */
	buf = g_bytes_get_data(blob, &bufsz);
	frames = (guint)((bufsz + FU_ZORVIK_FRAME_SIZE - 1) / FU_ZORVIK_FRAME_SIZE);

	fu_progress_set_id(progress, G_STRLOC);
	/* One step for each frame, plus the length command and the end command. */
	fu_progress_set_steps(progress, frames + 2);

	/* Announces the true image length, not the padded one: 1000 for the 16 frames above, though
	   1024 bytes are sent. */
	if (!fu_zorvik_device_command(self,
				      cmd_length,
				      (guint32)bufsz,
				      FU_ZORVIK_REPLY_POLL_LIMIT,
				      error)) {
		g_prefix_error(error, "%s: ", step_length);
		return FALSE;
	}
	fu_device_sleep(FU_DEVICE(self), FU_ZORVIK_COMMAND_PAUSE_MS);
	fu_progress_step_done(progress);

	for (guint i = 0; i < frames; i++) {
		gsize offset = (gsize)i * FU_ZORVIK_FRAME_SIZE;
		/* Full frames except perhaps the last: for 1000 bytes, frame 16 starts at offset 960 and
		   takes 40 bytes. Bytes 40 to 63 of the buffer then still hold image bytes 936 to 959. */
		gsize chunksz = MIN(FU_ZORVIK_FRAME_SIZE, bufsz - offset);
		/* Frames are numbered from 1, and the number is cut to the 16 bits of the acknowledgement,
		   so frame 65536 is expected back as 0. */
		guint16 sequence = (guint16)(i + 1);

		/* a final partial frame keeps the previous frame's bytes behind
		 * the image's last bytes; they are sent and counted too */
		if (!fu_memcpy_safe(frame, sizeof(frame), 0x0, buf, bufsz, offset, chunksz, error))
			return FALSE;
		/* Runs over all 64 bytes of the last frame too, not just chunksz, because the device sums
		   what it received. Stopping at the image's end would make the checksums differ. */
		for (guint j = 0; j < FU_ZORVIK_FRAME_SIZE; j++)
			checksum += frame[j];

		if (!fu_zorvik_device_write_frame(self, frame, sequence, error)) {
			g_prefix_error(error, "data frame %u of %u%s: ", i + 1, frames, image_text);
			return FALSE;
		}
		fu_progress_step_done(progress);
	}

	/* This is where the transfer is proved: the device's checksum has to equal the sum collected
	   above, or the write fails and write_incomplete stays set. */
	if (!fu_zorvik_device_image_end(self, cmd_end, checksum, error)) {
		g_prefix_error(error, "%s: ", step_end);
		return FALSE;
	}
	fu_device_sleep(FU_DEVICE(self), FU_ZORVIK_COMMAND_PAUSE_MS);
	fu_progress_step_done(progress);
	return TRUE;
}

/* a bootloader given an image of another length takes it, and may then be
 * unable to start: each image must have the length the target's takes */
static gboolean
fu_zorvik_device_check_images(FuZorvikDevice *self, FuFirmware *firmware, GError **error)
{
	/* DCDU firmware has one image and 23DG has two; images are counted from 1, hence the i - 1 in
	   the length table. */
	guint count = self->dcdu_family ? 1 : 2;
	for (guint i = 1; i <= count; i++) {
		gsize sz;
		g_autoptr(GBytes) blob = NULL;
		/* Missing lengths are reported here and not in probe, so such a device can still be
		   listed, but nothing can be installed on it. */
		if (self->image_lengths[i - 1] == 0) {
			g_set_error(error,
				    FWUPD_ERROR,
				    FWUPD_ERROR_NOT_SUPPORTED,
				    "no ZorvikImageLengths quirk for image %u",
				    i);
			return FALSE;
		}
		blob = fu_firmware_get_image_by_idx_bytes(firmware, i, error);
		if (blob == NULL) {
			g_prefix_error(error, "image %u: ", i);
			return FALSE;
		}
		sz = g_bytes_get_size(blob);
		/* The length has to match exactly; a shorter image is refused like a longer one. The test
		   runs when the firmware is prepared and again before Start, while the device is still
		   untouched. */
		if (sz != self->image_lengths[i - 1]) {
			g_set_error(error,
				    FWUPD_ERROR,
				    FWUPD_ERROR_INVALID_FILE,
				    "image %u has %u bytes, the %s takes %u",
				    i,
				    (guint)sz,
				    self->target,
				    self->image_lengths[i - 1]);
			return FALSE;
		}
	}
	return TRUE;
}

static gboolean
fu_zorvik_device_write_firmware(FuDevice *device,
				FuFirmware *firmware,
				FuProgress *progress,
				FwupdInstallFlags flags,
				GError **error)
{
	FuZorvikDevice *self = FU_ZORVIK_DEVICE(device);
	guint count = self->dcdu_family ? 1 : 2;
	gsize total = 0;
	g_autoptr(FuZorvikDeviceLock) lock = NULL;
	/* Keeps a reference to each image for the whole write, so the data pointers used while sending
	   stay valid. */
	g_autoptr(GPtrArray) blobs = g_ptr_array_new_with_free_func((GDestroyNotify)g_bytes_unref);

	if (!fu_device_has_flag(device, FWUPD_DEVICE_FLAG_IS_BOOTLOADER)) {
		g_set_error_literal(error,
				    FWUPD_ERROR,
				    FWUPD_ERROR_NOT_SUPPORTED,
				    "the device does not run its bootloader");
		return FALSE;
	}
	/* Has to pass before Start is sent, so a file that does not fit is turned away while the old
	   images are still in place. */
	if (!fu_zorvik_device_check_images(self, firmware, error))
		return FALSE;
	for (guint i = 1; i <= count; i++) {
		GBytes *blob = fu_firmware_get_image_by_idx_bytes(firmware, i, error);
		if (blob == NULL) {
			g_prefix_error(error, "image %u: ", i);
			return FALSE;
		}
		total += g_bytes_get_size(blob);
		/* The reference returned by the lookup passes to the array, which drops it on each way
		   out. */
		g_ptr_array_add(blobs, blob);
	}

	/* the Start command, then each image weighted by its length */
	fu_progress_set_id(progress, G_STRLOC);
	fu_progress_add_step(progress, FWUPD_STATUS_DEVICE_BUSY, 2, "start");
	for (guint i = 0; i < blobs->len; i++) {
		/* The images share 98 of the 100 parts by length: two of 20000 bytes get 20000 * 98 /
		   40000 = 49 each, a single one gets 98. The inner MAX avoids a division by zero, the
		   outer one a step of weight 0. */
		gsize sz = g_bytes_get_size(g_ptr_array_index(blobs, i));
		fu_progress_add_step(progress,
				     FWUPD_STATUS_DEVICE_WRITE,
				     MAX(1, (guint)(sz * 98 / MAX(total, 1))),
				     NULL);
	}

	/* until the last image end is accepted, Finish must not be sent */
	self->write_incomplete = TRUE;
	/* Taken once and held until the function returns, so no other program that honours the lock
	   can slip a command in between Start and the last image end. The flag above is already set,
	   so a refused lock also keeps attach from sending Finish. */
	lock = fu_zorvik_device_lock(self, error);
	if (lock == NULL) {
		g_prefix_error_literal(error, "Start: ");
		return FALSE;
	}
	/* Start gets the long poll limit because the bootloader may be busy for seconds before it
	   answers. */
	if (!fu_zorvik_device_command(self,
				      self->dcdu_family ? FU_ZORVIK_DCDU_CMD_START
							: FU_ZORVIK_DG23_CMD_START,
				      0,
				      FU_ZORVIK_START_POLL_LIMIT,
				      error)) {
		g_prefix_error_literal(error, "Start: ");
		return FALSE;
	}
	fu_progress_step_done(progress);
	for (guint i = 0; i < blobs->len; i++) {
		/* Passes 0 for DCDU, which selects the shared command words and unnumbered messages, and 1
		   or 2 for 23DG. */
		if (!fu_zorvik_device_write_image(self,
						  g_ptr_array_index(blobs, i),
						  self->dcdu_family ? 0 : i + 1,
						  fu_progress_get_child(progress),
						  error))
			return FALSE;
		fu_progress_step_done(progress);
	}
	/* Reached only when every image has been acknowledged with a matching checksum; each earlier
	   return leaves the flag set. */
	self->write_incomplete = FALSE;
	/* The USB release number has 16 bits, so the file's version is cut to the same width for the
	   comparison in reload. A version of 0 turns that comparison off. */
	self->version_expected = (guint16)fu_firmware_get_version_raw(firmware);
	return TRUE;
}

/* Refuses a file that does not fit while the device still runs its normal firmware: first the
   target, then the family, then the image lengths. The caller owns the returned firmware. */
static FuFirmware *
fu_zorvik_device_prepare_firmware(FuDevice *device,
				  GInputStream *stream,
				  FuProgress *progress,
				  FuFirmwareParseFlags flags,
				  GError **error)
{
	FuZorvikDevice *self = FU_ZORVIK_DEVICE(device);
	g_autoptr(FuFirmware) firmware = fu_zorvik_firmware_new();

	if (!fu_firmware_parse_stream(firmware, stream, 0x0, flags, error))
		return NULL;
	if (g_strcmp0(fu_zorvik_firmware_get_target(FU_ZORVIK_FIRMWARE(firmware)), self->target) !=
	    0) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_INVALID_FILE,
			    "the firmware is for the %s, not the %s",
			    fu_zorvik_firmware_get_target(FU_ZORVIK_FIRMWARE(firmware)),
			    self->target);
		return NULL;
	}
	/* There are just two families, so on a mismatch the file's family is the opposite of the
	   device's, and the message derives both names from one flag. */
	if (fu_zorvik_firmware_get_dcdu_family(FU_ZORVIK_FIRMWARE(firmware)) != self->dcdu_family) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_INVALID_FILE,
			    "the firmware is for the %s family, the device is %s",
			    self->dcdu_family ? "23DG" : "DCDU",
			    self->dcdu_family ? "DCDU" : "23DG");
		return NULL;
	}
	if (!fu_zorvik_device_check_images(self, firmware, error))
		return NULL;
	return g_steal_pointer(&firmware);
}

static gboolean
fu_zorvik_device_detach(FuDevice *device, FuProgress *progress, GError **error)
{
	FuZorvikDevice *self = FU_ZORVIK_DEVICE(device);
	g_autoptr(FuZorvikDeviceLock) lock = NULL;

	/* A device that is already in its bootloader, for instance after an interrupted install, goes
	   straight on to the write. */
	if (fu_device_has_flag(device, FWUPD_DEVICE_FLAG_IS_BOOTLOADER))
		return TRUE;
	/* Held only while the entry command goes out. No reply is read, so there is no drain either;
	   that the switch worked shows only when the bootloader appears. */
	lock = fu_zorvik_device_lock(self, error);
	if (lock == NULL) {
		g_prefix_error_literal(error, "bootloader entry: ");
		return FALSE;
	}
	/* the 23DG entry carries the entry code where the length goes */
	if (!fu_zorvik_device_send_cmd(self,
				       self->dcdu_family ? FU_ZORVIK_DCDU_CMD_ENTER_BOOTLOADER
							 : FU_ZORVIK_DG23_CMD_ENTER_BOOTLOADER,
				       self->dcdu_family ? 0 : self->entry_code,
				       error)) {
		g_prefix_error_literal(error, "bootloader entry: ");
		return FALSE;
	}
	/* the bootloader is the same USB device enumerated again */
	fu_device_set_remove_delay(device, FU_DEVICE_REMOVE_DELAY_RE_ENUMERATE);
	/* Makes fwupd wait for the device to come back before it goes on to the write, which needs the
	   bootloader's object. */
	fu_device_add_flag(device, FWUPD_DEVICE_FLAG_WAIT_FOR_REPLUG);
	return TRUE;
}

static gboolean
fu_zorvik_device_attach(FuDevice *device, FuProgress *progress, GError **error)
{
	FuZorvikDevice *self = FU_ZORVIK_DEVICE(device);
	g_autoptr(GError) error_local = NULL;

	if (!fu_device_has_flag(device, FWUPD_DEVICE_FLAG_IS_BOOTLOADER))
		return TRUE;
	/* after a failed write the bootloader stays: it restarts only on Finish
	 * after complete images, and a later install starts it afresh */
	if (self->write_incomplete) {
		/* Returns without the replug flag, since without Finish the device does not leave the bus
		   and waiting for it would only time out. */
		g_debug("images incomplete, no Finish");
		return TRUE;
	}
	/* Finish has no reply that is waited for, and a failed send is merely logged: whether the
	   update took is settled by the replug and by the version check in reload. */
	if (!fu_zorvik_device_send_cmd(self,
				       self->dcdu_family ? FU_ZORVIK_DCDU_CMD_FINISH
							 : FU_ZORVIK_DG23_CMD_FINISH,
				       0,
				       &error_local))
		g_debug("ignoring failure to send Finish: %s", error_local->message);
	fu_device_sleep(device, FU_ZORVIK_COMMAND_PAUSE_MS);
	/* Replaces the shorter delay from init. With that one, fwupd could give the device up while it
	   is still checking its images. */
	fu_device_set_remove_delay(device, FU_ZORVIK_RESTART_MS);
	fu_device_add_flag(device, FWUPD_DEVICE_FLAG_WAIT_FOR_REPLUG);
	return TRUE;
}

static gboolean
fu_zorvik_device_ensure_version(FuZorvikDevice *self, GError **error)
{
	FuDevice *device = FU_DEVICE(self);
	guint16 release;
	g_autoptr(FuDevice) device_usb = NULL;

	/* The version is not in the hidraw node but in the release number of the USB device above it,
	   so that parent is looked up. */
	device_usb = fu_device_get_backend_parent_with_subsystem(device, "usb:usb_device", error);
	if (device_usb == NULL) {
		g_prefix_error_literal(error, "no USB device: ");
		return FALSE;
	}
	/* The parent object has to be probed before its release number can be read. */
	if (!fu_device_probe(device_usb, error)) {
		g_prefix_error_literal(error, "USB probe failed: ");
		return FALSE;
	}
	release = fu_usb_device_get_release(FU_USB_DEVICE(device_usb));

	/* a bootloader carries no firmware version; fwupd needs one to install,
	 * and 0000 is below every release */
	if (fu_device_has_flag(device, FWUPD_DEVICE_FLAG_IS_BOOTLOADER)) {
		/* The bootloader's release number is kept as its own version, four hex digits: 0x0105
		   becomes "0105". */
		g_autofree gchar *version_bl = g_strdup_printf("%04X", release);
		fu_device_set_version_bootloader(device, version_bl);
		fu_device_set_version_raw(device, 0x0);
		return TRUE;
	}
	/* Only the raw number is set here; convert_version turns it into the text that is shown. */
	fu_device_set_version_raw(device, release);
	return TRUE;
}

/*
 * The normal firmware and its bootloader are one fwupd device when they sit on
 * the same USB port: HID_PHYS names the port and then the interface, which
 * differs between the modes, so the interface is cut off. A bootloader on
 * another port is another device and is never taken for the switched one.
 */
static gboolean
fu_zorvik_device_ensure_port(FuZorvikDevice *self, GError **error)
{
	const gchar *phys = fu_device_get_physical_id(FU_DEVICE(self));
	const gchar *input;
	g_autofree gchar *port = NULL;

	/* NULL is tested first, as g_str_has_prefix must not be given one. A path not starting with
	   "usb" names no port, and two modes could not be paired by it. */
	if (phys == NULL || !g_str_has_prefix(phys, "usb")) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_NOT_SUPPORTED,
			    "no USB port in HID_PHYS %s",
			    phys != NULL ? phys : "(none)");
		return FALSE;
	}
	/* Cuts at the last "/input": "usb-0000:00:14.0-3/input1" becomes "usb-0000:00:14.0-3", the
	   same text in both modes. A path without it is kept whole. */
	input = g_strrstr(phys, "/input");
	port = input != NULL ? g_strndup(phys, input - phys) : g_strdup(phys);
	fu_device_set_physical_id(FU_DEVICE(self), port);
	return TRUE;
}

/* a quirk file missing a key is a fault of the file, not a default */
static gboolean
fu_zorvik_device_check_quirks(FuZorvikDevice *self, GError **error)
{
	/* Only the first missing key is named. ZorvikImageLengths is not among them; its absence is
	   reported when an install is tried. */
	const gchar *missing = NULL;

	if (self->target == NULL)
		missing = "ZorvikTarget";
	else if (!self->has_family)
		missing = "ZorvikFamily";
	else if (!self->has_update_interface)
		missing = "ZorvikUpdateInterface";
	else if (!self->dcdu_family && !self->has_entry_code &&
		 !fu_device_has_flag(FU_DEVICE(self), FWUPD_DEVICE_FLAG_IS_BOOTLOADER))
		missing = "ZorvikEntryCode";
	if (missing != NULL) {
		g_set_error(error, FWUPD_ERROR, FWUPD_ERROR_NOT_SUPPORTED, "no %s quirk", missing);
		return FALSE;
	}
	return TRUE;
}

static gboolean
fu_zorvik_device_probe(FuDevice *device, GError **error)
{
	FuZorvikDevice *self = FU_ZORVIK_DEVICE(device);
	guint64 number = 0;
	g_autofree gchar *number_str = NULL;
	g_autoptr(FuDevice) device_intf = NULL;

	/* The parent's probe runs first, as the steps below build on it, among them the cutting down
	   of the physical id at the end. */
	if (!FU_DEVICE_CLASS(fu_zorvik_device_parent_class)->probe(device, error))
		return FALSE;
	if (!fu_zorvik_device_check_quirks(self, error))
		return FALSE;

	/* only the update interface; the others are the mouse's own */
	device_intf =
	    fu_device_get_backend_parent_with_subsystem(device, "usb:usb_interface", error);
	if (device_intf == NULL) {
		g_prefix_error_literal(error, "no USB interface: ");
		return FALSE;
	}
	number_str = fu_udev_device_read_sysfs(FU_UDEV_DEVICE(device_intf),
					       "bInterfaceNumber",
					       FU_UDEV_DEVICE_ATTR_READ_TIMEOUT_DEFAULT,
					       error);
	if (number_str == NULL)
		return FALSE;
	/* sysfs gives this number as hex digits without a 0x prefix, so base 16 has to be stated: "10"
	   is interface 16. */
	if (!fu_strtoull(number_str, &number, 0, G_MAXUINT8, FU_INTEGER_BASE_16, error)) {
		g_prefix_error_literal(error, "bInterfaceNumber: ");
		return FALSE;
	}
	/* Failing the probe here keeps the device's other hidraw nodes from showing up as further
	   devices of the same kind. */
	if (number != self->update_interface) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_NOT_SUPPORTED,
			    "interface %u is not the update interface %u",
			    (guint)number,
			    self->update_interface);
		return FALSE;
	}
	return fu_zorvik_device_ensure_port(self, error);
}

static gboolean
fu_zorvik_device_setup(FuDevice *device, GError **error)
{
	FuZorvikDevice *self = FU_ZORVIK_DEVICE(device);
	if (!fu_zorvik_device_ensure_version(self, error)) {
		g_prefix_error_literal(error, "failed to read the version: ");
		return FALSE;
	}
	return TRUE;
}

/* after the restart: back with the version written, and not in its bootloader */
static gboolean
fu_zorvik_device_reload(FuDevice *device, GError **error)
{
	FuZorvikDevice *self = FU_ZORVIK_DEVICE(device);
	guint16 expected = self->version_expected;

	/* The version is read anew before the comparison; what the object held so far may date from
	   before the restart. */
	if (!fu_zorvik_device_ensure_version(self, error))
		return FALSE;
	/* Without a completed write there is nothing to compare, and a plain reload succeeds. */
	if (expected == 0)
		return TRUE;
	/* Cleared before the checks, so that a failure is reported once and does not come back at each
	   later reload. */
	self->version_expected = 0;
	/* Tested before the version: a bootloader has raw version 0 and would otherwise be reported as
	   firmware 0000, which hides the real state. */
	if (fu_device_has_flag(device, FWUPD_DEVICE_FLAG_IS_BOOTLOADER)) {
		g_set_error_literal(error,
				    FWUPD_ERROR,
				    FWUPD_ERROR_WRITE,
				    "restart: came back in its bootloader");
		return FALSE;
	}
	if (fu_device_get_version_raw(device) != expected) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_WRITE,
			    "restart: came back with firmware %04X, not %04X",
			    (guint)fu_device_get_version_raw(device),
			    expected);
		return FALSE;
	}
	return TRUE;
}

/* Called on the newly enumerated object with the old one as donor. The expected version has to
   move across, or reload would see 0 and skip its check; the quirk values need no copy, as the new
   object reads its own. */
static void
fu_zorvik_device_replace(FuDevice *device, FuDevice *donor)
{
	FuZorvikDevice *self = FU_ZORVIK_DEVICE(device);
	if (FU_IS_ZORVIK_DEVICE(donor)) {
		FuZorvikDevice *other = FU_ZORVIK_DEVICE(donor);
		self->version_expected = other->version_expected;
	}
}

/* Handles one key per call, and the keys may come in any order, since nothing here depends on
   another key. The has_ flags are set only after a value has been accepted. */
static gboolean
fu_zorvik_device_set_quirk_kv(FuDevice *device,
			      const gchar *key,
			      const gchar *value,
			      GError **error)
{
	FuZorvikDevice *self = FU_ZORVIK_DEVICE(device);
	guint64 tmp = 0;

	if (g_strcmp0(key, "ZorvikTarget") == 0) {
		if (g_strcmp0(value, "mouse") != 0 && g_strcmp0(value, "dongle") != 0) {
			g_set_error(error,
				    FWUPD_ERROR,
				    FWUPD_ERROR_INVALID_DATA,
				    "unknown target %s",
				    value);
			return FALSE;
		}
		/* Frees an earlier value, so a key that is given twice neither leaks nor keeps the first
		   one. */
		g_free(self->target);
		self->target = g_strdup(value);
		return TRUE;
	}
	if (g_strcmp0(key, "ZorvikFamily") == 0) {
		if (g_strcmp0(value, "dcdu") != 0 && g_strcmp0(value, "23dg") != 0) {
			g_set_error(error,
				    FWUPD_ERROR,
				    FWUPD_ERROR_INVALID_DATA,
				    "unknown family %s",
				    value);
			return FALSE;
		}
		self->dcdu_family = g_strcmp0(value, "dcdu") == 0;
		self->has_family = TRUE;
		return TRUE;
	}
	if (g_strcmp0(key, "ZorvikUpdateInterface") == 0) {
		if (!fu_strtoull(value, &tmp, 0, G_MAXUINT8, FU_INTEGER_BASE_AUTO, error))
			return FALSE;
		self->update_interface = (guint8)tmp;
		self->has_update_interface = TRUE;
		return TRUE;
	}
	if (g_strcmp0(key, "ZorvikImageLengths") == 0) {
		g_auto(GStrv) lengths = g_strsplit(value, ",", -1);
		/* An empty value splits into no parts and is refused. This test also makes lengths[1]
		   below a valid access: with one entry it is the closing NULL. */
		if (g_strv_length(lengths) < 1 || g_strv_length(lengths) > 2) {
			g_set_error(error,
				    FWUPD_ERROR,
				    FWUPD_ERROR_INVALID_DATA,
				    "image lengths %s: one or two expected",
				    value);
			return FALSE;
		}
		for (guint i = 0; i < 2; i++) {
			/* Clears both slots in turn, so a value with one length does not keep a second length
			   from an earlier one: "30000" gives 30000 and 0. */
			self->image_lengths[i] = 0;
			if (lengths[i] == NULL)
				continue;
			/* The minimum of 1 keeps 0 free to mean "no length given". Lengths are decimal only,
			   while the interface and the entry code also take a 0x prefix. */
			if (!fu_strtoull(lengths[i],
					 &tmp,
					 1,
					 G_MAXUINT32,
					 FU_INTEGER_BASE_10,
					 error))
				return FALSE;
			self->image_lengths[i] = (guint32)tmp;
		}
		return TRUE;
	}
	if (g_strcmp0(key, "ZorvikEntryCode") == 0) {
		if (!fu_strtoull(value, &tmp, 0, G_MAXUINT16, FU_INTEGER_BASE_AUTO, error))
			return FALSE;
		self->entry_code = (guint16)tmp;
		self->has_entry_code = TRUE;
		return TRUE;
	}
	/* An unknown key is an error, so a misspelt one is noticed instead of silently leaving its
	   field unset. */
	g_set_error_literal(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_NOT_SUPPORTED,
			    "quirk key not supported");
	return FALSE;
}

static void
fu_zorvik_device_to_string(FuDevice *device, guint idt, GString *str)
{
	FuZorvikDevice *self = FU_ZORVIK_DEVICE(device);
	fwupd_codec_string_append(str, idt, "Target", self->target);
	fwupd_codec_string_append(str, idt, "Family", self->dcdu_family ? "DCDU" : "23DG");
	fwupd_codec_string_append_hex(str, idt, "UpdateInterface", self->update_interface);
	fwupd_codec_string_append_hex(str, idt, "EntryCode", self->entry_code);
	fwupd_codec_string_append_int(str, idt, "ImageLength1", self->image_lengths[0]);
	fwupd_codec_string_append_int(str, idt, "ImageLength2", self->image_lengths[1]);
	fwupd_codec_string_append_hex(str, idt, "VersionExpected", self->version_expected);
}

static gchar *
fu_zorvik_device_convert_version(FuDevice *device, guint64 version_raw)
{
	/* Pads to four digits, 0x123 giving "0123", so the text has the same form as the bootloader
	   version and the versions in the messages. */
	return g_strdup_printf("%04X", (guint)version_raw);
}

static void
fu_zorvik_device_set_progress(FuDevice *device, FuProgress *progress)
{
	fu_progress_set_id(progress, G_STRLOC);
	/* The weights add up to 100 (0 + 4 + 86 + 8 + 2), and the steps stand in the order in which an
	   install runs them. */
	fu_progress_add_step(progress, FWUPD_STATUS_DECOMPRESSING, 0, "prepare-fw");
	fu_progress_add_step(progress, FWUPD_STATUS_DEVICE_RESTART, 4, "detach");
	fu_progress_add_step(progress, FWUPD_STATUS_DEVICE_WRITE, 86, "write");
	fu_progress_add_step(progress, FWUPD_STATUS_DEVICE_RESTART, 8, "attach");
	fu_progress_add_step(progress, FWUPD_STATUS_DEVICE_BUSY, 2, "reload");
}

static void
fu_zorvik_device_init(FuZorvikDevice *self)
{
	FuDevice *device = FU_DEVICE(self);
	fu_device_add_flag(device, FWUPD_DEVICE_FLAG_UPDATABLE);
	fu_device_add_flag(device, FWUPD_DEVICE_FLAG_UNSIGNED_PAYLOAD);
	fu_device_add_protocol(device, "com.zorvik.hid");
	/* The version is a hex text such as "0105", so it is shown as it stands and not split into
	   dotted parts. */
	fu_device_set_version_format(device, FWUPD_VERSION_FORMAT_PLAIN);
	fu_device_set_remove_delay(device, FU_DEVICE_REMOVE_DELAY_RE_ENUMERATE);
	fu_device_set_firmware_gtype(device, FU_TYPE_ZORVIK_FIRMWARE);
	/* a node that has just appeared may not be ours to open until udev's
	 * rules have run */
	fu_device_add_private_flag(device, FU_DEVICE_PRIVATE_FLAG_RETRY_OPEN);
	fu_udev_device_add_open_flag(FU_UDEV_DEVICE(self), FU_IO_CHANNEL_OPEN_FLAG_READ);
	fu_udev_device_add_open_flag(FU_UDEV_DEVICE(self), FU_IO_CHANNEL_OPEN_FLAG_WRITE);
	/* Replies are polled with short timeouts, and the drain reads until nothing is left; on a
	   blocking descriptor a read from an empty queue could hang. */
	fu_udev_device_add_open_flag(FU_UDEV_DEVICE(self), FU_IO_CHANNEL_OPEN_FLAG_NONBLOCK);
}

static void
fu_zorvik_device_finalize(GObject *object)
{
	FuZorvikDevice *self = FU_ZORVIK_DEVICE(object);
	g_free(self->target);
	/* Comes last, because the parent's finalize ends the life of the instance and self must not be
	   touched afterwards. */
	G_OBJECT_CLASS(fu_zorvik_device_parent_class)->finalize(object);
}

static void
fu_zorvik_device_class_init(FuZorvikDeviceClass *klass)
{
	GObjectClass *object_class = G_OBJECT_CLASS(klass);
	FuDeviceClass *device_class = FU_DEVICE_CLASS(klass);
	object_class->finalize = fu_zorvik_device_finalize;
	device_class->to_string = fu_zorvik_device_to_string;
	device_class->probe = fu_zorvik_device_probe;
	device_class->setup = fu_zorvik_device_setup;
	/* An install runs prepare_firmware, detach, write_firmware, attach and reload in that order.
	   At a replug the object may be a new one, so state needed after it has to be handed on in
	   replace. */
	device_class->reload = fu_zorvik_device_reload;
	device_class->detach = fu_zorvik_device_detach;
	device_class->attach = fu_zorvik_device_attach;
	device_class->prepare_firmware = fu_zorvik_device_prepare_firmware;
	device_class->write_firmware = fu_zorvik_device_write_firmware;
	device_class->replace = fu_zorvik_device_replace;
	device_class->set_quirk_kv = fu_zorvik_device_set_quirk_kv;
	device_class->convert_version = fu_zorvik_device_convert_version;
	device_class->set_progress = fu_zorvik_device_set_progress;
}
