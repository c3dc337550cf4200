/*
 * Copyright 2025 Zorvik
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

#pragma once

#include <fwupdplugin.h>

/* Declares the final device type, a FuHidrawDevice, that the plugin registers as default. */
#define FU_TYPE_ZORVIK_DEVICE (fu_zorvik_device_get_type())
G_DECLARE_FINAL_TYPE(FuZorvikDevice, fu_zorvik_device, FU, ZORVIK_DEVICE, FuHidrawDevice)
