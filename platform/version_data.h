// The executable's own version numbers. CMake builds them into the binary as
// an ELF note (version_note.cpp.in); the dialog and the command line read them
// back from the file they run from, so a binary built without the note
// announces version 0.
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

// The firmware versions the updater announces as new, derived from its own
// version data: the file version gives the DCDU ones, the product version the
// 23DG one (1.0.1.6 and 0.1.2.5 give 1016, 4016 and 0125).
struct AnnouncedVersions {
    uint16_t mouseDcdu = 0;
    uint16_t dongleDcdu = 0;
    uint16_t dg23 = 0;
};
AnnouncedVersions announcedVersions(const VersionData& version);
