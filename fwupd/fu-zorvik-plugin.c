/*
 * Copyright 2025 Zorvik
 * SPDX-License-Identifier: MIT
 */

#include "config.h"

#include <errno.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "fu-zorvik-device.h"
#include "fu-zorvik-firmware.h"

/*
 * Built outside fwupd's tree and loaded from the versioned plugin folder: the
 * module exports fu_plugin_init_vfuncs() rather than a plugin class.
 *
 * One writer per device across programs: for the whole update the plugin
 * holds the same claim as zorvik-updater, a stream socket bound to the
 * abstract name "zorvik-updater-<target>". The kernel releases it with the
 * last descriptor, so a crashed holder never leaves it behind.
 * Abstract names belong to a network namespace, not to a folder, so
 * fwupd's service (PrivateTmp, ProtectSystem) and a user's zorvik-updater
 * meet on the same one.
 */
struct FuPluginData {
	gint claim_fd[2]; /* mouse, dongle; -1 when not held */
};

static guint
fu_zorvik_plugin_target_index(const gchar *target)
{
	return g_strcmp0(target, "mouse") == 0 ? 0 : 1;
}

static socklen_t
fu_zorvik_plugin_claim_address(const gchar *target, struct sockaddr_un *addr)
{
	g_autofree gchar *name = g_strdup_printf("zorvik-updater-%s", target);
	memset(addr, 0x0, sizeof(*addr));
	addr->sun_family = AF_UNIX;
	/* sun_path[0] stays 0: the abstract namespace */
	memcpy(addr->sun_path + 1, name, strlen(name)); /* nocheck:blocked */
	return (socklen_t)(offsetof(struct sockaddr_un, sun_path) + 1 + strlen(name));
}

/* the pid of whoever holds the claim, or 0 when it cannot be told */
static pid_t
fu_zorvik_plugin_claim_holder(const gchar *target)
{
	struct sockaddr_un addr;
	struct ucred cred = {0};
	socklen_t credsz = sizeof(cred);
	socklen_t addrsz = fu_zorvik_plugin_claim_address(target, &addr);
	gint fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
	pid_t pid = 0;

	if (fd < 0)
		return 0;
	if ((connect(fd, (struct sockaddr *)&addr, addrsz) == 0 || errno == EINPROGRESS ||
	     errno == EAGAIN) &&
	    getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &credsz) == 0)
		pid = cred.pid;
	close(fd);
	return pid;
}

static gboolean
fu_zorvik_plugin_claim_error(const gchar *target, gint errsv, GError **error)
{
	g_set_error(error,
		    FWUPD_ERROR,
		    FWUPD_ERROR_INTERNAL,
		    "cannot claim the %s: %s",
		    target,
		    g_strerror(errsv));
	return FALSE;
}

static gboolean
fu_zorvik_plugin_busy_error(const gchar *target, pid_t pid, GError **error)
{
	if (pid > 0) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_BUSY,
			    "the %s is being updated by another program (pid %i)",
			    target,
			    (gint)pid);
	} else {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_BUSY,
			    "the %s is being updated by another program",
			    target);
	}
	return FALSE;
}

static gboolean
fu_zorvik_plugin_claim(FuPlugin *plugin, const gchar *target, GError **error)
{
	FuPluginData *priv = fu_plugin_get_data(plugin);
	guint idx = fu_zorvik_plugin_target_index(target);
	struct sockaddr_un addr;
	socklen_t addrsz = fu_zorvik_plugin_claim_address(target, &addr);
	gint fd;

	/* left over from an update that stopped before its cleanup */
	if (priv->claim_fd[idx] >= 0) {
		close(priv->claim_fd[idx]);
		priv->claim_fd[idx] = -1;
	}
	fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
	if (fd < 0) {
		return fu_zorvik_plugin_claim_error(target, errno, error);
	}
	if (bind(fd, (struct sockaddr *)&addr, addrsz) != 0) {
		gint errsv = errno;
		close(fd);
		if (errsv == EADDRINUSE)
			return fu_zorvik_plugin_busy_error(target,
							   fu_zorvik_plugin_claim_holder(target),
							   error);
		return fu_zorvik_plugin_claim_error(target, errsv, error);
	}
	/* listening lets another program ask who holds it; nobody is accepted */
	if (listen(fd, SOMAXCONN) != 0) {
		gint errsv = errno;
		close(fd);
		return fu_zorvik_plugin_claim_error(target, errsv, error);
	}
	priv->claim_fd[idx] = fd;
	return TRUE;
}

static void
fu_zorvik_plugin_release(FuPlugin *plugin, const gchar *target)
{
	FuPluginData *priv = fu_plugin_get_data(plugin);
	guint idx = fu_zorvik_plugin_target_index(target);
	if (priv->claim_fd[idx] >= 0) {
		close(priv->claim_fd[idx]);
		priv->claim_fd[idx] = -1;
	}
}

static gboolean
fu_zorvik_plugin_is_ours(FuPlugin *plugin, FuDevice *device)
{
	return FU_IS_ZORVIK_DEVICE(device) &&
	       g_strcmp0(fu_device_get_plugin(device), fu_plugin_get_name(plugin)) == 0;
}

static gboolean
fu_zorvik_plugin_prepare(FuPlugin *plugin,
			 FuDevice *device,
			 FuProgress *progress,
			 FwupdInstallFlags flags,
			 GError **error)
{
	GPtrArray *devices = fu_plugin_get_devices(plugin);
	const gchar *target;
	guint count = 0;

	if (!fu_zorvik_plugin_is_ours(plugin, device))
		return TRUE;
	target = fu_zorvik_device_get_target(FU_ZORVIK_DEVICE(device));

	/* as the updater: with two of a kind it cannot tell which one restarts */
	for (guint i = 0; i < devices->len; i++) {
		FuDevice *device_tmp = g_ptr_array_index(devices, i);
		if (FU_IS_ZORVIK_DEVICE(device_tmp) &&
		    g_strcmp0(fu_zorvik_device_get_target(FU_ZORVIK_DEVICE(device_tmp)), target) ==
			0)
			count++;
	}
	if (count != 1) {
		g_set_error(error,
			    FWUPD_ERROR,
			    FWUPD_ERROR_NOT_SUPPORTED,
			    "bootloader entry: %u devices listed, expected 1",
			    count);
		return FALSE;
	}
	if (!fu_zorvik_plugin_claim(plugin, target, error)) {
		g_prefix_error_literal(error, "bootloader entry: ");
		return FALSE;
	}
	return TRUE;
}

static gboolean
fu_zorvik_plugin_cleanup(FuPlugin *plugin,
			 FuDevice *device,
			 FuProgress *progress,
			 FwupdInstallFlags flags,
			 GError **error)
{
	if (!fu_zorvik_plugin_is_ours(plugin, device))
		return TRUE;
	fu_zorvik_plugin_release(plugin, fu_zorvik_device_get_target(FU_ZORVIK_DEVICE(device)));
	return TRUE;
}

/* a failed detach, write or attach ends the update without a cleanup */
static gboolean
fu_zorvik_plugin_detach(FuPlugin *plugin, FuDevice *device, FuProgress *progress, GError **error)
{
	g_autoptr(FuDeviceLocker) locker = fu_device_locker_new(device, error);
	if (locker == NULL || !fu_device_detach_full(device, progress, error)) {
		if (FU_IS_ZORVIK_DEVICE(device))
			fu_zorvik_plugin_release(
			    plugin,
			    fu_zorvik_device_get_target(FU_ZORVIK_DEVICE(device)));
		return FALSE;
	}
	return TRUE;
}

static void
fu_zorvik_plugin_constructed(GObject *obj)
{
	FuPlugin *plugin = FU_PLUGIN(obj);
	FuContext *ctx = fu_plugin_get_context(plugin);
	FuPluginData *priv = fu_plugin_alloc_data(plugin, sizeof(FuPluginData));

	priv->claim_fd[0] = -1;
	priv->claim_fd[1] = -1;
	fu_context_add_quirk_key(ctx, "ZorvikTarget");
	fu_context_add_quirk_key(ctx, "ZorvikFamily");
	fu_context_add_quirk_key(ctx, "ZorvikUpdateInterface");
	fu_context_add_quirk_key(ctx, "ZorvikEntryCode");
	fu_plugin_add_udev_subsystem(plugin, "hidraw");
	fu_plugin_set_device_gtype_default(plugin, FU_TYPE_ZORVIK_DEVICE);
	fu_plugin_add_firmware_gtype(plugin, "zorvik", FU_TYPE_ZORVIK_FIRMWARE);
}

static void
fu_zorvik_plugin_finalize(GObject *obj)
{
	FuPlugin *plugin = FU_PLUGIN(obj);
	fu_zorvik_plugin_release(plugin, "mouse");
	fu_zorvik_plugin_release(plugin, "dongle");
}

G_MODULE_EXPORT void
fu_plugin_init_vfuncs(FuPluginVfuncs *vfuncs);

G_MODULE_EXPORT void
fu_plugin_init_vfuncs(FuPluginVfuncs *vfuncs)
{
	vfuncs->constructed = fu_zorvik_plugin_constructed;
	vfuncs->finalize = fu_zorvik_plugin_finalize;
	vfuncs->prepare = fu_zorvik_plugin_prepare;
	vfuncs->cleanup = fu_zorvik_plugin_cleanup;
	vfuncs->detach = fu_zorvik_plugin_detach;
}
