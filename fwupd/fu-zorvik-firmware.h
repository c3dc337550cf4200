/*
 * Copyright 2025 Zorvik
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

#pragma once

#include <fwupdplugin.h>

/* Declares the firmware type that the plugin registers as "zorvik", with getters for the target
   and family it took from its input. */
#define FU_TYPE_ZORVIK_FIRMWARE (fu_zorvik_firmware_get_type())
G_DECLARE_FINAL_TYPE(FuZorvikFirmware, fu_zorvik_firmware, FU, ZORVIK_FIRMWARE, FuFirmware)

FuFirmware *
fu_zorvik_firmware_new(void);
const gchar *
fu_zorvik_firmware_get_target(FuZorvikFirmware *self);
gboolean
fu_zorvik_firmware_get_dcdu_family(FuZorvikFirmware *self);
