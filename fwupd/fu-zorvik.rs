// Copyright 2025 Zorvik
// SPDX-License-Identifier: LGPL-2.1-or-later

// the first four bytes of every frame and reply: "DCDU" or "23DG"
#[derive(ToString)]
#[repr(u32le)]
enum FuZorvikTag {
    Dcdu = 0x55444344,
    Dg23 = 0x47443332,
}

#[repr(u16le)]
enum FuZorvikDcduCmd {
    EnterBootloader = 0xFF00,
    Start = 0x0100,
    ImageLength = 0x0200,
    ImageEnd = 0x0300,
    Finish = 0x0400,
}

#[repr(u16le)]
enum FuZorvikDg23Cmd {
    EnterBootloader = 0x0022,
    Start = 0xFF01,
    Image1Length = 0xFF02,
    Image1End = 0xFF03,
    Image2Length = 0xFF05,
    Image2End = 0xFF06,
    Finish = 0xFF07,
}

#[derive(ToString, FromString)]
#[repr(u8)]
enum FuZorvikTarget {
    Mouse,
    Dongle,
}

// named "dcdu" and "23dg" in quirks and builder XML (fu-zorvik-firmware.c)
#[repr(u8)]
enum FuZorvikFamily {
    Dg23,
    Dcdu,
}

// a command: one 64-byte output report behind report ID 0x00; for the 23DG
// bootloader entry the length carries the entry code
#[derive(New, Default)]
#[repr(C, packed)]
struct FuStructZorvikCmd {
    report_id: u8 == 0x00,
    tag: FuZorvikTag,
    cmd: u16le,
    length: u32le,
    reserved: [u8; 54],
}

// a data frame: 64 bytes of the image behind report ID 0x00
#[derive(New, Default)]
#[repr(C, packed)]
struct FuStructZorvikData {
    report_id: u8 == 0x00,
    data: [u8; 64],
}

// the reply to a command
#[derive(Parse)]
#[repr(C, packed)]
struct FuStructZorvikReply {
    tag: FuZorvikTag,
    cmd: u16le,
    status: u8,
    reserved: [u8; 57],
}

// the DCDU reply to image end: the status, then the checksum of the frames
#[derive(Parse)]
#[repr(C, packed)]
struct FuStructZorvikDcduEndReply {
    tag: FuZorvikTag,
    cmd: u16le,
    status: u8,
    checksum: u16le,
    reserved: [u8; 55],
}

// the 23DG reply to image end: the checksum of the frames, without a status
#[derive(Parse)]
#[repr(C, packed)]
struct FuStructZorvikDg23EndReply {
    tag: FuZorvikTag,
    cmd: u16le,
    checksum: u16le,
    reserved: [u8; 56],
}

// the 23DG acknowledgement of a data frame, by its number from 1
#[derive(Parse)]
#[repr(C, packed)]
struct FuStructZorvikAck {
    sequence: u16le,
    reserved: [u8; 62],
}

// the cabinet's payload: this header, then the images back to back
#[derive(New, ParseStream, ValidateStream, Default)]
#[repr(C, packed)]
struct FuStructZorvikFirmwareHdr {
    magic: [char; 4] == "ZVKF",
    format: u8 == 0x01,
    target: FuZorvikTarget,
    family: FuZorvikFamily,
    image_count: u8,
    version: u16le,
    reserved: u16le,
    image_length1: u32le,
    image_length2: u32le,
}
