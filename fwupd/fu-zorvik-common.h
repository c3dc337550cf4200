/*
 * Copyright 2025 Zorvik
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

#pragma once

#include <fwupdplugin.h>

/* every frame is one 64-byte output report behind report ID 0x00 */
#define FU_ZORVIK_FRAME_SIZE  64
#define FU_ZORVIK_REPORT_SIZE 65

/* tags as little-endian 32-bit values: "DCDU" and "23DG" */
#define FU_ZORVIK_TAG_DCDU 0x55444344
#define FU_ZORVIK_TAG_23DG 0x47443332

#define FU_ZORVIK_DCDU_CMD_ENTER_BOOTLOADER 0xFF00
#define FU_ZORVIK_DCDU_CMD_START	    0x0100
#define FU_ZORVIK_DCDU_CMD_IMAGE_LENGTH	    0x0200
#define FU_ZORVIK_DCDU_CMD_IMAGE_END	    0x0300
#define FU_ZORVIK_DCDU_CMD_FINISH	    0x0400

#define FU_ZORVIK_23DG_CMD_ENTER_BOOTLOADER 0x0022
#define FU_ZORVIK_23DG_CMD_START	    0xFF01
#define FU_ZORVIK_23DG_CMD_IMAGE1_LENGTH    0xFF02
#define FU_ZORVIK_23DG_CMD_IMAGE1_END	    0xFF03
#define FU_ZORVIK_23DG_CMD_IMAGE2_LENGTH    0xFF05
#define FU_ZORVIK_23DG_CMD_IMAGE2_END	    0xFF06
#define FU_ZORVIK_23DG_CMD_FINISH	    0xFF07

/* replies are polled 1 ms apart; the bootloader may take seconds before Start */
#define FU_ZORVIK_START_POLL_LIMIT 5000
#define FU_ZORVIK_REPLY_POLL_LIMIT 100
/* pause after accepted length and end commands */
#define FU_ZORVIK_COMMAND_PAUSE_MS 10
/* the bootloader appears within this after the switch frame */
#define FU_ZORVIK_BOOTLOADER_SEARCH_MS 2200
/* the new firmware is back within this after Finish */
#define FU_ZORVIK_RESTART_MS 15000
/* input reports dropped before a command; more pending is a flood */
#define FU_ZORVIK_DRAIN_LIMIT 256
/* a refused lock is tried again for about 50 ms */
#define FU_ZORVIK_LOCK_TRIES	10
#define FU_ZORVIK_LOCK_RETRY_MS 5
