// The package's copyright file, written from LICENSE in Debian's
// machine-readable format, and its changelog, which must name the version
// being built and be compressed the way Debian wants.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "packaging_support.h"

namespace {

using namespace packaging_test;

using Paragraph = std::map<std::string, std::string>;

// Paragraphs of a control-style file. A field's value is its first line, then
// its continuation lines without their leading space (" ." read as empty).
std::vector<Paragraph> controlParagraphs(const std::string& text) {
    // The last element is the paragraph being filled. `open` is dropped by an empty line and a new
    // paragraph starts only at the next text, so several empty lines in a row, or some at the end
    // of the file, add no empty paragraphs.
    std::vector<Paragraph> paragraphs;
    std::istringstream lines(text);
    std::string line, field;
    bool open = false;
    while (std::getline(lines, line)) {
        if (line.empty()) {
            open = false;
            continue;
        }
        if (!open) {
            paragraphs.emplace_back();
            open = true;
        }
        Paragraph& p = paragraphs.back();
        if (line[0] == ' ') {
            // Continuations attach to the field read last, so `field` has to outlive the loop pass
            // that set it.
            std::string& value = p[field];
            // The separator is added only after existing text. "License: Expat" followed by "
            // Permission" gives "Expat\nPermission", while a "Comment:" with nothing after the
            // colon takes its first continuation without a leading newline.
            if (!value.empty()) value += '\n';
            value += line == " ." ? "" : line.substr(1);
            continue;
        }
        const auto colon = line.find(':');
        field = line.substr(0, colon);
        const auto start = line.find_first_not_of(' ', colon + 1);
        // A field repeated within a paragraph replaces the earlier value.
        p[field] = start == std::string::npos ? "" : line.substr(start);
    }
    return paragraphs;
}

// There is no newline at the end, because the parsed License value has none either. The two empty
// lines inside exercise the " ." form, and one table case below cuts this text at "THE SOFTWARE
// IS", so that phrase has to stay.
const std::string kTerms =
    "Permission is hereby granted, free of charge, to any person obtaining a copy\n"
    "of this software (the \"Software\"), subject to the following conditions:\n"
    "\n"
    "The above copyright notice and this permission notice shall be included in all\n"
    "copies or substantial portions of the Software.\n"
    "\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND. IN NO EVENT\n"
    "SHALL THE AUTHORS BE LIABLE FOR ANY CLAIM ARISING FROM THE SOFTWARE.";
const std::string kHolder = "2025-2026 Example Holders <holders@example.org>";
// The empty line inside makes the Comment field need a " ." line too.
const std::string kNote =
    "Generated images are part of the Software; real ones\n\ncarry their own.";

std::string licence(const std::string& copyrightLine, const std::string& terms,
                    const std::string& note) {
    std::string text = "MIT License\n\n" + copyrightLine + "\n\n" + terms + "\n";
    if (!note.empty()) text += "\n" + note + "\n";
    return text;
}

// `head` is the package and its version in parentheses. `date` ends the maintainer line, after the
// two spaces Debian's changelog format puts behind the address.
std::string changelog(const std::string& head, const std::string& date) {
    return head + " unstable; urgency=medium\n\n  * A change.\n\n -- Some One <one@example.org>  " +
           date + "\n";
}

struct DocsCase {
    const char* name;
    std::string licence;
    std::string changelog;
    bool succeeds;
    const char* note;  // the Comment expected when it succeeds
};

// GoogleTest finds this through the namespace of DocsCase and shows the case name instead of the
// struct's raw bytes.
void PrintTo(const DocsCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string kCopyrightLine = "Copyright (c) " + kHolder;
const std::string kHead = "example (2.0.1.3)";
const std::string kDate = "Sat, 07 Mar 2026 10:00:00 +0000";  // the release date below

class PackageDocsGenerator : public ::testing::TestWithParam<DocsCase> {};

TEST_P(PackageDocsGenerator, WritesTheLicenceAndChangelogOrRefusesMismatches) {
    const DocsCase& c = GetParam();
    ScratchDir dir;
    // An empty path means the folder could not be made. Going on would turn the paths below into
    // plain relative names and write them into the working directory.
    ASSERT_FALSE(dir.path().empty());
    const fs::path licenceFile = dir.path() / "LICENSE";
    const fs::path changelogFile = dir.path() / "changelog";
    const fs::path copyright = dir.path() / "copyright";
    const fs::path gz = dir.path() / "changelog.gz";
    writeFile(licenceFile, c.licence);
    writeFile(changelogFile, c.changelog);

    // CMake wants the -D definitions ahead of -P, or the script does not see them. `run` uses no
    // shell, so paths need no quoting.
    CommandResult r =
        run({ZORVIK_CMAKE_COMMAND, "-DLICENSE=" + licenceFile.string(),
             "-DCOPYRIGHT=" + copyright.string(), "-DHOMEPAGE=https://example.org/updater",
             "-DCHANGELOG=" + changelogFile.string(), "-DCHANGELOG_GZ=" + gz.string(),
             "-DGZIP=gzip", "-DPACKAGE=example", "-DVERSION=2.0.1.3", "-DRELEASE_DATE=2026-03-07",
             "-P", ZORVIK_PACKAGE_DOCS_SCRIPT});
    if (!c.succeeds) {
        EXPECT_NE(r.status, 0) << r.output;
        EXPECT_FALSE(fs::exists(copyright)) << "refused inputs still produced a copyright file";
        EXPECT_FALSE(fs::exists(gz)) << "refused inputs still produced a changelog";
        return;
    }
    ASSERT_EQ(r.status, 0) << r.output;

    const auto paragraphs = controlParagraphs(readFile(copyright));
    // Header, the "*" files, and the stand-alone licence. This is an ASSERT because the indexing
    // below needs all three.
    ASSERT_EQ(paragraphs.size(), 3u) << readFile(copyright);
    EXPECT_EQ(paragraphs[0].at("Format"),
              "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    EXPECT_EQ(paragraphs[0].at("Upstream-Name"), "example");
    const Paragraph& files = paragraphs[1];
    EXPECT_EQ(files.at("Files"), "*");
    EXPECT_EQ(files.at("Copyright"), kHolder);
    EXPECT_EQ(files.at("License"), "Expat");
    // Without a note the field must be absent, not merely empty.
    if (*c.note) {
        EXPECT_EQ(files.at("Comment"), c.note);
    } else {
        EXPECT_EQ(files.count("Comment"), 0u);
    }
    // The short name is the value's first line and the full terms follow. Equality also shows that
    // the empty lines came back intact and that no note slipped into the terms.
    EXPECT_EQ(paragraphs[2].at("License"), "Expat\n" + kTerms);

    // gzip -9n: no file name, no time stamp, "maximum compression" flag.
    const std::string packed = readFile(gz);
    // Ten bytes is gzip's fixed header, and the checks below index into it.
    ASSERT_GE(packed.size(), 10u);
    EXPECT_EQ(packed.substr(0, 3), std::string("\x1f\x8b\x08", 3));
    EXPECT_EQ(packed[3] & 0x08, 0) << "the original file name is stored";
    EXPECT_EQ(packed.substr(4, 4), std::string(4, '\0')) << "a time stamp is stored";
    EXPECT_EQ(packed[8], 2) << "not compressed with -9";
    CommandResult unpacked = run({"gzip", "-dc", gz.string()});
    EXPECT_EQ(unpacked.status, 0);
    // `run` joins stderr to stdout, so a warning from gzip would fail this comparison as well.
    EXPECT_EQ(unpacked.output, c.changelog);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, PackageDocsGenerator,
    ::testing::Values(
        DocsCase{"WithNote", licence(kCopyrightLine, kTerms, kNote), changelog(kHead, kDate), true,
                 "Generated images are part of the Software; real ones\n\ncarry their own."},
        DocsCase{"WithoutNote", licence(kCopyrightLine, kTerms, ""),
                 changelog(kHead, "Sat, 7 Mar 2026 10:00:00 +0000"), true, ""},
        DocsCase{"ChangelogOfAnotherVersionIsRefused", licence(kCopyrightLine, kTerms, ""),
                 changelog("example (2.0.1.2)", kDate), false, ""},
        DocsCase{"VersionThatOnlyStartsAlikeIsRefused", licence(kCopyrightLine, kTerms, ""),
                 changelog("example (2.0.1.3.1)", kDate), false, ""},
        DocsCase{"ChangelogOfAnotherPackageIsRefused", licence(kCopyrightLine, kTerms, ""),
                 changelog("other (2.0.1.3)", kDate), false, ""},
        DocsCase{"ChangelogOfAnotherDayIsRefused", licence(kCopyrightLine, kTerms, ""),
                 changelog(kHead, "Sun, 08 Mar 2026 10:00:00 +0000"), false, ""},
        DocsCase{"ChangelogOfAnotherYearIsRefused", licence(kCopyrightLine, kTerms, ""),
                 changelog(kHead, "Sat, 07 Mar 2025 10:00:00 +0000"), false, ""},
        DocsCase{"ChangelogWithoutMaintainerLineIsRefused", licence(kCopyrightLine, kTerms, ""),
                 kHead + " unstable; urgency=medium\n\n  * A change.\n", false, ""},
        DocsCase{"LicenceWithoutCopyrightLineIsRefused", licence("", kTerms, ""),
                 changelog(kHead, kDate), false, ""},
        DocsCase{"LicenceWithoutDisclaimerIsRefused",
                 licence(kCopyrightLine, kTerms.substr(0, kTerms.find("THE SOFTWARE IS")), ""),
                 changelog(kHead, kDate), false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The fwupd plugin's folder is under fwupd's licence: its own Files paragraph,
// with the copyright line of its sources, and the LGPL's stand-alone paragraph
// pointing at Debian's copy; a source without a copyright line is refused.
TEST(PackageDocsLgplFiles, GetTheirOwnParagraphOrAreRefused) {
    for (const bool withCopyright : {true, false}) {
        SCOPED_TRACE(withCopyright ? "with a copyright line" : "without one");
        ScratchDir dir;
        ASSERT_FALSE(dir.path().empty());
        const fs::path source = dir.path() / "plugin.c";
        const fs::path copyright = dir.path() / "copyright";
        writeFile(dir.path() / "LICENSE", licence(kCopyrightLine, kTerms, ""));
        writeFile(dir.path() / "changelog", changelog(kHead, kDate));
        writeFile(source, std::string("/*\n") +
                              (withCopyright ? " * Copyright 2025 Plugin Author\n" : "") +
                              " * SPDX-License-Identifier: LGPL-2.1-or-later\n */\n");
        const CommandResult r =
            run({ZORVIK_CMAKE_COMMAND, "-DLICENSE=" + (dir.path() / "LICENSE").string(),
                 "-DCOPYRIGHT=" + copyright.string(), "-DHOMEPAGE=https://example.org/updater",
                 "-DCHANGELOG=" + (dir.path() / "changelog").string(),
                 "-DCHANGELOG_GZ=" + (dir.path() / "changelog.gz").string(), "-DGZIP=gzip",
                 "-DPACKAGE=example", "-DVERSION=2.0.1.3", "-DRELEASE_DATE=2026-03-07",
                 "-DLGPL_FILES=fwupd/*", "-DLGPL_SOURCE=" + source.string(), "-P",
                 ZORVIK_PACKAGE_DOCS_SCRIPT});
        if (!withCopyright) {
            EXPECT_NE(r.status, 0) << r.output;
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.output;
        const auto paragraphs = controlParagraphs(readFile(copyright));
        ASSERT_EQ(paragraphs.size(), 5u) << readFile(copyright);
        EXPECT_EQ(paragraphs[1].at("Files"), "*");
        EXPECT_EQ(paragraphs[1].at("License"), "Expat");
        EXPECT_EQ(paragraphs[2].at("Files"), "fwupd/*");
        EXPECT_EQ(paragraphs[2].at("Copyright"), "2025 Plugin Author");
        EXPECT_EQ(paragraphs[2].at("License"), "LGPL-2.1+");
        EXPECT_EQ(paragraphs[3].at("License"), "Expat\n" + kTerms);
        const std::string lgpl = paragraphs[4].at("License");
        EXPECT_EQ(lgpl.substr(0, lgpl.find('\n')), "LGPL-2.1+");
        // The phrase spans a line break, so wrapping the licence text differently fails here even
        // if its words are unchanged.
        EXPECT_NE(lgpl.find("either version 2.1 of the License, or (at\nyour option) any later"),
                  std::string::npos)
            << lgpl;
        EXPECT_NE(lgpl.find("\"/usr/share/common-licenses/LGPL-2.1\""), std::string::npos) << lgpl;
    }
}

// Documents over 4 kB go into the doc folder gzipped, the others as they are,
// and a variant left from an earlier build (when the file had another size)
// is removed.
TEST(DocFolder, GzipsOnlyDocumentsOverFourKilobytes) {
    ScratchDir dir;
    ASSERT_FALSE(dir.path().empty());
    const fs::path out = dir.path() / "doc";
    // Must exist before the stale variants are written, since `writeFile` does not report a
    // failure.
    fs::create_directory(out);
    struct Doc {
        const char* name;
        size_t size;
        bool gzipped;
    };
    // The limit itself stays plain: 4096 bytes are copied, 4097 are gzipped.
    const Doc docs[] = {{"empty.md", 0, false},
                        {"at-limit.md", 4096, false},
                        {"over-limit.md", 4097, true},
                        {"large.md", 20000, true}};
    std::string list;
    std::set<fs::path> expected;
    for (const Doc& d : docs) {
        std::string text;
        // Steps through the alphabet by sevens (a, h, o, v, c, ...), giving repeatable text that
        // differs from one byte to the next.
        for (size_t i = 0; i < d.size; ++i) text += static_cast<char>('a' + i * 7 % 26);
        writeFile(dir.path() / d.name, text);
        // A semicolon separates the elements of a CMake list, so DOCS arrives as four paths.
        if (!list.empty()) list += ';';
        list += (dir.path() / d.name).string();
        const fs::path name = out / d.name;
        // The other variant, as an earlier build would have left it.
        writeFile(d.gzipped ? name : fs::path(name.string() + ".gz"), "stale");
        // over-limit.md starts out as a stale plain file and must end as over-limit.md.gz alone;
        // at-limit.md goes the opposite way.
        expected.insert(d.gzipped ? fs::path(name.string() + ".gz") : name);
    }

    const CommandResult r = run({ZORVIK_CMAKE_COMMAND, "-DDOCS=" + list, "-DOUT=" + out.string(),
                                 "-DGZIP=gzip", "-P", ZORVIK_COMPRESS_DOCS_SCRIPT});
    ASSERT_EQ(r.status, 0) << r.output;
    std::set<fs::path> found;
    for (const auto& entry : fs::directory_iterator(out)) found.insert(entry.path());
    // Comparing the whole folder catches a missing document, a leftover variant and an unexpected
    // extra file at once.
    EXPECT_EQ(found, expected);
    for (const Doc& d : docs) {
        SCOPED_TRACE(d.name);
        const std::string source = readFile(dir.path() / d.name);
        if (d.gzipped) {
            // Comparing with an empty string makes a failure print the reason `gzipProblem`
            // returned.
            EXPECT_EQ(gzipProblem(out / (std::string(d.name) + ".gz"), source), "");
        } else {
            EXPECT_EQ(readFile(out / d.name), source);
        }
    }
}

}  // namespace
