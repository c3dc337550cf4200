/*
 * Copyright 2025 Zorvik
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

#include "config.h"

#include "fu-zorvik-device.h"
#include "fu-zorvik-firmware.h"

/*
 * Built outside fwupd's tree and loaded from the versioned plugin folder: the
 * module exports fu_plugin_init_vfuncs() rather than a plugin class.
 *
 * One writer per device across programs is the device's own flock, taken by
 * the device while it converses with the hardware (fu-zorvik-device.c): the
 * plugin itself holds nothing between fwupd's steps.
 */

static void
fu_zorvik_plugin_constructed(GObject *obj)
{
	FuPlugin *plugin = FU_PLUGIN(obj);
	FuContext *ctx = fu_plugin_get_context(plugin);

	fu_context_add_quirk_key(ctx, "ZorvikTarget");
	fu_context_add_quirk_key(ctx, "ZorvikFamily");
	fu_context_add_quirk_key(ctx, "ZorvikUpdateInterface");
	fu_context_add_quirk_key(ctx, "ZorvikEntryCode");
	fu_context_add_quirk_key(ctx, "ZorvikImageLengths");
	fu_plugin_add_udev_subsystem(plugin, "hidraw");
	fu_plugin_set_device_gtype_default(plugin, FU_TYPE_ZORVIK_DEVICE);
	fu_plugin_add_firmware_gtype(plugin, "zorvik", FU_TYPE_ZORVIK_FIRMWARE);
}

G_MODULE_EXPORT void
fu_plugin_init_vfuncs(FuPluginVfuncs *vfuncs);

G_MODULE_EXPORT void
fu_plugin_init_vfuncs(FuPluginVfuncs *vfuncs)
{
	vfuncs->constructed = fu_zorvik_plugin_constructed;
}
