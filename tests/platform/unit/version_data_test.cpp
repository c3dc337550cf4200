// The version data built into the executable, and reading it back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "platform/version_data.h"

namespace {

// The running test binary is its own sample, read through /proc/self/exe. The expected numbers are
// written out here, so they have to change together with the versions built into the binary.
TEST(VersionData, TheTestBinaryCarriesTheBuildsVersions) {
    VersionData version;
    ASSERT_TRUE(readVersionData("/proc/self/exe", version));
    const uint16_t file[4] = {1, 0, 1, 6};
    const uint16_t product[4] = {0, 1, 2, 5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(version.fileVersion[i], file[i]) << i;
        EXPECT_EQ(version.productVersion[i], product[i]) << i;
    }
}

// Damaged or foreign files are refused without reading out of bounds.
TEST(VersionData, MalformedFilesAreRefused) {
    QFile self(QStringLiteral("/proc/self/exe"));
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    const QByteArray good = self.readAll();
    // The patches below write into the 64-byte ELF header. The last one ends exactly at its edge:
    // 0x3E + 2 = 64.
    ASSERT_GT(good.size(), 64);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Returns the path of the new file. The QFile closes when the lambda returns, so the bytes are
    // on file before readVersionData opens it.
    auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path.toStdString();
    };
    QByteArray badSectionTable = good;
    // e_shoff far beyond the end of the file.
    const quint64 farAway = quint64(1) << 40;
    // Calling data() on the copy detaches it from good, which stays intact for the other cases and
    // the last check.
    std::memcpy(badSectionTable.data() + 0x28, &farAway, sizeof farAway);
    QByteArray badNameIndex = good;
    const quint16 bigIndex = 0xFEFF;
    // The section name table's index, e_shstrndx, is the header's final field.
    std::memcpy(badNameIndex.data() + 0x3E, &bigIndex, sizeof bigIndex);

    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("this is not an executable at all, only some text\n")},
        {"header-only", good.left(64)},
        {"truncated", good.left(good.size() / 2)},
        {"section-table-outside", badSectionTable},
        {"name-index-outside", badNameIndex},
    };
    for (const auto& [name, bytes] : cases) {
        VersionData version;
        // A marker that a refused read must leave alone: readVersionData may not fill the caller's
        // struct before it knows the file is good.
        version.fileVersion[1] = 0x77;
        EXPECT_FALSE(readVersionData(write(name, bytes), version)) << name;
        EXPECT_EQ(version.fileVersion[1], 0x77) << name << ": left untouched";
    }
    // A path that cannot be opened is refused like a damaged file.
    VersionData version;
    EXPECT_FALSE(readVersionData(dir.filePath("missing").toStdString(), version));
    // The intact copy still reads.
    EXPECT_TRUE(readVersionData(write("copy", good), version));
}

}  // namespace
