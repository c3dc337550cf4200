// The executable's own version numbers. CMake builds them into the binary as
// an ELF note (version_note.cpp.in); the dialog reads them back from the file
// it runs from, so a binary built without the note announces version 0.
#pragma once

#include <cstdint>
#include <string>

struct VersionData {
    uint16_t fileVersion[4] = {};     // major, minor, build, revision
    uint16_t productVersion[4] = {};  // major, minor, build, revision
};

// Name of the note's section, and its owner name and type.
inline constexpr char kVersionNoteSection[] = ".note.zorvik.version";
inline constexpr char kVersionNoteOwner[] = "Zorvik";
inline constexpr uint32_t kVersionNoteType = 1;

// Reads the version note of the 64-bit ELF file at path. False when the file
// cannot be read, is not such a file, or carries no well-formed note.
bool readVersionData(const std::string& path, VersionData& out);
