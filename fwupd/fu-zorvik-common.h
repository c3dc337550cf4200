/*
 * Copyright 2025 Zorvik
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

#pragma once

#include <fwupdplugin.h>

/* the image goes out in frames of 64 bytes */
#define FU_ZORVIK_FRAME_SIZE 64

/* replies are polled 1 ms apart; the bootloader may take seconds before Start */
#define FU_ZORVIK_START_POLL_LIMIT 5000
#define FU_ZORVIK_REPLY_POLL_LIMIT 100
/* pause after accepted length and end commands */
#define FU_ZORVIK_COMMAND_PAUSE_MS 10
/* the new firmware is back within this after Finish: it checks the written
 * images before it enumerates again, longer than a plain re-enumeration */
#define FU_ZORVIK_RESTART_MS 15000
/* input reports dropped before a command; more pending is a flood */
#define FU_ZORVIK_DRAIN_LIMIT 256
/* a refused lock is tried again for about 50 ms */
#define FU_ZORVIK_LOCK_TRIES	10
#define FU_ZORVIK_LOCK_RETRY_MS 5
