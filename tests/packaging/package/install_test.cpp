// `cmake --install` of this build into a scratch root (DESTDIR, prefix /usr,
// as a package build does it) and checks of what lands there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QXmlStreamReader>

#include "packaging_support.h"

namespace {

using namespace packaging_test;

const std::string kAppId = ZORVIK_APP_ID;
// Drives both the list of files expected and the check of each picture's dimensions, so a size
// added here must also be installed.
const int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
const fs::path kReadme = fs::path(ZORVIK_SOURCE_DIR) / "README.md";
const fs::path kDevicesMd = fs::path(ZORVIK_BINARY_DIR) / "docs/supported-devices.md";

// Relative to the prefix, like the other path helpers here; for 48 it ends in
// "/icons/hicolor/48x48/apps/", the application's ID and ".png".
std::string iconPath(int size) {
    const std::string n = std::to_string(size);
    return std::string(ZORVIK_INSTALL_DATADIR) + "/icons/hicolor/" + n + "x" + n + "/apps/" +
           kAppId + ".png";
}

std::string scalableIconPath() {
    return std::string(ZORVIK_INSTALL_DATADIR) + "/icons/hicolor/scalable/apps/" + kAppId + ".svg";
}

std::string desktopPath() {
    return std::string(ZORVIK_INSTALL_DATADIR) + "/applications/" + kAppId + ".desktop";
}

std::string metainfoPath() {
    return std::string(ZORVIK_INSTALL_DATADIR) + "/metainfo/" + kAppId + ".metainfo.xml";
}

// The command line's manual page and completions, each where its reader
// looks, with the file in packaging/ it is made from.
struct CliDoc {
    std::string installed;  // relative to the prefix
    std::string source;     // in packaging/
    // Selects the check: the gzip header and the unpacked text, or a plain comparison of bytes.
    bool gzipped;
};
std::vector<CliDoc> cliDocs() {
    // The folders are those in which bash-completion, zsh and fish look, each with the file name
    // its shell expects, such as the leading underscore for zsh.
    const std::string data = std::string(ZORVIK_INSTALL_DATADIR) + "/";
    return {
        {std::string(ZORVIK_INSTALL_MANDIR) + "/man1/zorvik-updater.1.gz", "zorvik-updater.1",
         true},
        {data + "bash-completion/completions/zorvik-updater", "completions/zorvik-updater", false},
        {data + "zsh/vendor-completions/_zorvik-updater", "completions/_zorvik-updater", false},
        {data + "fish/vendor_completions.d/zorvik-updater.fish", "completions/zorvik-updater.fish",
         false},
    };
}

// The languages of the translated manual pages, each in man/<lang>/man1.
std::vector<std::string> manLanguages() {
    std::vector<std::string> languages;
    std::istringstream list(ZORVIK_MAN_LANGUAGES);
    // The build passes the languages as one string with bars between them: "de|fr" gives two
    // entries.
    for (std::string lang; std::getline(list, lang, '|');) languages.push_back(lang);
    return languages;
}

std::string translatedManPath(const std::string& lang) {
    return std::string(ZORVIK_INSTALL_MANDIR) + "/" + lang + "/man1/zorvik-updater.1.gz";
}

class InstalledTree : public ::testing::Test {
protected:
    // Installs once for the suite, and the tests only read the tree. DESTDIR goes in front of the
    // prefix, so a program lands in <root>/usr/bin while the install still treats /usr as its
    // prefix. env sets the variable for this one command.
    static void SetUpTestSuite() {
        root_ = std::make_unique<ScratchDir>();
        result_ = std::make_unique<CommandResult>(
            run({"env", "DESTDIR=" + root_->path().string(), ZORVIK_CMAKE_COMMAND, "--install",
                 ZORVIK_BINARY_DIR, "--prefix", "/usr"}));
    }
    static void TearDownTestSuite() {
        result_.reset();
        root_.reset();
    }
    void SetUp() override {
        ASSERT_FALSE(root_->path().empty());
        // An install that failed fails each test with CMake's output, and the test body does not
        // run on a half-filled tree.
        ASSERT_EQ(result_->status, 0) << "cmake --install failed:\n" << result_->output;
    }
    // Takes a path relative to the prefix, as the helpers above return it, and gives its place in
    // the scratch root.
    static fs::path installed(const std::string& relative) {
        return underPrefix(root_->path(), relative);
    }

    static std::unique_ptr<ScratchDir> root_;
    static std::unique_ptr<CommandResult> result_;
};
std::unique_ptr<ScratchDir> InstalledTree::root_;
std::unique_ptr<CommandResult> InstalledTree::result_;

TEST_F(InstalledTree, HoldsExactlyTheProductFiles) {
    // The whole content of the package, relative to the prefix. The comparison below goes both
    // ways, so a new install rule needs its file added here.
    std::set<std::string> expected = {
        std::string(ZORVIK_INSTALL_BINDIR) + "/zorvik-updater",
        rulePath(),
        desktopPath(),
        metainfoPath(),
        std::string(ZORVIK_INSTALL_DOCDIR) + "/" + installedDocName(kDevicesMd),
        std::string(ZORVIK_INSTALL_DOCDIR) + "/" + installedDocName(kReadme),
        std::string(ZORVIK_INSTALL_DOCDIR) + "/copyright",
        std::string(ZORVIK_INSTALL_DOCDIR) + "/changelog.gz",
    };
    for (int size : kIconSizes) expected.insert(iconPath(size));
    expected.insert(scalableIconPath());
    // The same lists feed the tests of the contents further down, so a document expected here is
    // also checked there.
    for (const CliDoc& doc : cliDocs()) expected.insert(doc.installed);
    for (const std::string& lang : manLanguages()) expected.insert(translatedManPath(lang));
    std::set<fs::path> expectedPaths;
    for (const auto& relative : expected) expectedPaths.insert(installed(relative));

    // Nothing else: no demo, no emulator, no test binaries.
    std::set<fs::path> found;
    // Walks the whole scratch root and not just its /usr, so that a file installed outside the
    // prefix shows up too. Folders are left out, since the expected set names files.
    for (const auto& entry : fs::recursive_directory_iterator(root_->path()))
        if (!entry.is_directory()) found.insert(entry.path());
    EXPECT_EQ(found, expectedPaths);

    const auto binary = installed(std::string(ZORVIK_INSTALL_BINDIR) + "/zorvik-updater");
    ASSERT_TRUE(fs::is_regular_file(binary));
    // Others, not just the owner, must be able to execute the program.
    EXPECT_NE(fs::status(binary).permissions() & fs::perms::others_exec, fs::perms::none);

    // The rule goes in as generated, and before the seat rules (73).
    EXPECT_EQ(readFile(installed(rulePath())), readFile(ZORVIK_UDEV_RULES_FILE));
    const std::string ruleName = fs::path(rulePath()).filename().string();
    // Both characters must be digits before std::stoi reads them, as it throws on text without a
    // number. udev handles rule files in the order of their names, so a file starting with "70"
    // comes before one starting with "73".
    ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(ruleName[0])) &&
                std::isdigit(static_cast<unsigned char>(ruleName[1])));
    EXPECT_LT(std::stoi(ruleName.substr(0, 2)), 73) << ruleName;
}

// The user guide and the device list as written, gzipped when over 4 kB as
// Debian's tools would leave them. The guide is well over that.
TEST_F(InstalledTree, DocumentsAreTheirSourcesGzippedOverFourKilobytes) {
    // Pins the name itself. The other tests take it from installedDocName, so a mistake in that
    // helper would otherwise be expected on both sides.
    EXPECT_EQ(installedDocName(kReadme), "README.md.gz");
    for (const fs::path& source : {kReadme, kDevicesMd}) {
        SCOPED_TRACE(source.string());
        const fs::path path =
            installed(std::string(ZORVIK_INSTALL_DOCDIR) + "/" + installedDocName(source));
        ASSERT_TRUE(fs::is_regular_file(path));
        // Measures the source again, apart from the name installedDocName chose. A source of
        // exactly 4096 bytes stays plain; one of 4097 must be gzipped.
        if (fs::file_size(source) > 4096) {
            EXPECT_EQ(gzipProblem(path, readFile(source)), "");
        } else {
            EXPECT_EQ(readFile(path), readFile(source));
        }
    }
}

// The page as written, compressed as Debian wants it (gzip -9n: no file
// name, no time stamp); the completions as written.
TEST_F(InstalledTree, CommandLineDocsAreTheirSources) {
    for (const CliDoc& doc : cliDocs()) {
        SCOPED_TRACE(doc.installed);
        const fs::path path = installed(doc.installed);
        const std::string source = readFile(fs::path(ZORVIK_PACKAGING_DIR) / doc.source);
        // Two empty files would compare equal and prove nothing.
        ASSERT_FALSE(source.empty());
        if (!doc.gzipped) {
            EXPECT_EQ(readFile(path), source);
            continue;
        }
        const std::string packed = readFile(path);
        // Ten bytes is the fixed part of a gzip header, and the checks below index into it.
        ASSERT_GE(packed.size(), 10u);
        EXPECT_EQ(packed.substr(0, 3), std::string("\x1f\x8b\x08", 3));  // gzip, deflate
        // Bit 3 of the flag byte says that the original file name follows the header. With a name
        // or a time stored, the same page would give different bytes from one build to the next.
        EXPECT_EQ(packed[3] & 0x08, 0) << "a file name is stored";
        EXPECT_EQ(packed.substr(4, 4), std::string(4, '\0')) << "a time stamp is stored";
        EXPECT_EQ(static_cast<unsigned char>(packed[8]), 2u) << "not the best compression";
        // The header says nothing about the text, so the page is also unpacked, to standard
        // output, and compared with its source.
        const CommandResult unpacked = run({"gzip", "-dc", path.string()});
        EXPECT_EQ(unpacked.status, 0);
        EXPECT_EQ(unpacked.output, source);
    }
}

// Width and height from a PNG's IHDR chunk, or {0, 0} if it is no PNG.
std::pair<uint32_t, uint32_t> pngSize(const std::string& data) {
    // The explicit length takes in all eight bytes of the signature.
    static const std::string signature("\x89PNG\r\n\x1a\n", 8);
    // Width and height end at byte 24: 8 bytes of signature, 4 of chunk length, 4 of "IHDR" and 4
    // for each number. The size is tested first, so nothing is read past the end of a short file.
    if (data.size() < 24 || data.compare(0, 8, signature) != 0 || data.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    // Reads four bytes, the most significant first: 00 00 01 00 gives 0, 0, 1 and then 256. The
    // cast to unsigned char matters for 00 00 00 80, which is 128: where char is signed, 0x80
    // would be taken as -128 and fill the upper bits.
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

TEST_F(InstalledTree, IconsHaveTheSizeOfTheirThemeFolder) {
    for (int size : kIconSizes) {
        // A file that is no PNG gives 0 by 0, which equals none of the sizes.
        const auto [width, height] = pngSize(readFile(installed(iconPath(size))));
        EXPECT_EQ(width, static_cast<uint32_t>(size)) << iconPath(size);
        EXPECT_EQ(height, static_cast<uint32_t>(size)) << iconPath(size);
    }
}

// The theme's scalable icon: the committed SVG, a square SVG document that
// draws from nothing outside itself (icon themes render it without scripts
// or fetches).
TEST_F(InstalledTree, ScalableIconIsTheCommittedSvg) {
    const fs::path path = installed(scalableIconPath());
    ASSERT_TRUE(fs::is_regular_file(path)) << scalableIconPath();
    const std::string text = readFile(path);
    EXPECT_EQ(text, readFile(fs::path(ZORVIK_SOURCE_DIR) / "app/resources/icon.svg"));

    QXmlStreamReader xml(QByteArray::fromStdString(text));
    // Moves to the root element, whose name, namespace and attributes the next checks read.
    ASSERT_TRUE(xml.readNextStartElement()) << xml.errorString().toStdString();
    EXPECT_EQ(xml.name(), QLatin1String("svg"));
    EXPECT_EQ(xml.namespaceUri(), QLatin1String("http://www.w3.org/2000/svg"));
    // For "0 0 256 256" this gives four parts, the last two being width and height. They are
    // compared as text, so both must be written alike: "256" and "256.0" would fail.
    const QStringList viewBox =
        xml.attributes().value(QLatin1String("viewBox")).toString().split(QLatin1Char(' '));
    ASSERT_EQ(viewBox.size(), 4) << "no viewBox \"x y width height\"";
    EXPECT_EQ(viewBox[2], viewBox[3]) << "the icon is not square";
    EXPECT_GT(viewBox[2].toDouble(), 0.0);

    // Collects all offending references, so that one run reports them together.
    std::string outside;
    // Starts at 1 because the root element has been read already.
    int elements = 1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        ++elements;
        if (xml.name() == QLatin1String("script")) outside += "a script; ";
        // name() leaves out the namespace prefix, so both "href" and "xlink:href" are caught. A
        // value starting with "#" points inside the document and is allowed.
        for (const QXmlStreamAttribute& attribute : xml.attributes())
            if (attribute.name() == QLatin1String("href") &&
                !attribute.value().startsWith(QLatin1Char('#')))
                outside += attribute.value().toString().toStdString() + "; ";
    }
    // atEnd() is also true after a parse error, so without this check a file that breaks off
    // halfway would pass on the part read so far.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line "
                                 << xml.lineNumber();
    EXPECT_GT(elements, 1) << "the SVG draws nothing";
    EXPECT_EQ(outside, "") << "scripts or references outside the file";
}

// Keeps the keys of the [Desktop Entry] group, so that a key of the same name in another group,
// such as an action's Name, cannot overwrite them. If a key occurs twice, the later value wins.
std::map<std::string, std::string> desktopKeys(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(text);
    std::string line;
    bool inEntry = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        // Splits at the first equals sign: "Name[de]=a=b" gives the key "Name[de]" and the value
        // "a=b". Blanks around the sign are not removed.
        const auto eq = line.find('=');
        if (inEntry && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

TEST_F(InstalledTree, DesktopEntryIsValidAndLaunchesTheProduct) {
    const fs::path desktop = installed(desktopPath());
    ASSERT_TRUE(fs::is_regular_file(desktop));
    auto keys = desktopKeys(readFile(desktop));
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "Zorvik Mouse - Firmware Updater");
    // The first word is the program. Without a blank, find returns npos and the whole value is
    // taken, so an Exec line with arguments and one without both work.
    const std::string exec = keys["Exec"].substr(0, keys["Exec"].find(' '));
    EXPECT_TRUE(fs::is_regular_file(installed(std::string(ZORVIK_INSTALL_BINDIR) + "/" + exec)))
        << "Exec=" << keys["Exec"] << " names no installed program";
    EXPECT_EQ(keys["Icon"], kAppId) << "Icon must name the installed theme icon";
    EXPECT_FALSE(keys["Categories"].empty());

    // The checks above have run by now, so a machine without the tool loses only its verdict, and
    // a failure found earlier still counts.
    if (!haveProgram("desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate missing (package desktop-file-utils)";
    CommandResult v = run({"desktop-file-validate", desktop.string()});
    EXPECT_EQ(v.status, 0) << v.output;
    // The tool can print warnings and hints and still exit with 0, so its output must be empty
    // too.
    EXPECT_EQ(v.output, "") << "warnings or hints:\n" << v.output;
}

// The languages of translations/desktop/LINGUAS: each must reach both files.
const char* const kLanguages[] = {"de", "es", "fr", "ja", "pt_BR", "zh_CN"};

// msgfmt leaves out, without a word, a text that a catalogue lacks or
// marks fuzzy; the English then shows instead.
TEST_F(InstalledTree, DesktopEntryCarriesEveryLanguage) {
    auto keys = desktopKeys(readFile(installed(desktopPath())));
    for (const char* key : {"Name", "GenericName", "Comment", "Keywords"}) {
        const std::string english = keys[key];
        ASSERT_FALSE(english.empty()) << key;
        for (const char* language : kLanguages) {
            const std::string localized = std::string(key) + "[" + language + "]";
            SCOPED_TRACE(localized);
            // Must come before keys[localized] is read, since operator[] would add an absent key
            // with an empty value.
            ASSERT_EQ(keys.count(localized), 1u) << "missing";
            EXPECT_NE(keys[localized], english) << "left in English";
            if (std::string(key) == "Keywords") {
                // The desktop entry format ends each item of a list with a semicolon, which a
                // translator can easily drop.
                EXPECT_TRUE(keys[localized].ends_with(';')) << keys[localized];
            }
        }
    }
}

TEST_F(InstalledTree, MetainfoCarriesEveryLanguage) {
    // Each translatable element in English, followed by its translations.
    struct Text {
        std::string element;
        std::string english;
        std::map<std::string, std::string> byLanguage;
    };
    // Used twice: to pick the elements to read, and at the end as the set of kinds that must have
    // been seen.
    const std::set<std::string> translatable = {"name", "summary", "p", "li", "caption"};
    // In document order, because a translation belongs to the last English element before it.
    std::vector<Text> texts;
    QXmlStreamReader xml(QByteArray::fromStdString(readFile(installed(metainfoPath()))));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const std::string element = xml.name().toString().toStdString();
        if (!translatable.count(element)) continue;
        // Empty for the English original, which carries no xml:lang.
        const std::string language =
            xml.attributes().value(QLatin1String("xml:lang")).toString().toStdString();
        // Takes in the text of nested elements, such as emphasis, on which the default behaviour
        // would raise an error. Simplifying the white space keeps line breaks and indentation from
        // making an untranslated text look different from its English.
        const std::string text =
            xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified().toStdString();
        if (language.empty()) {
            texts.push_back({element, text, {}});
        } else {
            ASSERT_FALSE(texts.empty()) << language << " " << element << " before any English";
            // A translation must follow an English element of its own kind; otherwise a
            // paragraph's translation could be counted for the list item before it.
            ASSERT_EQ(texts.back().element, element) << text;
            texts.back().byLanguage[language] = text;
        }
    }
    // Like atEnd() on the icon above, the loop also ends at malformed XML, and the texts read up
    // to there would look complete.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    std::set<std::string> elements;
    for (const Text& text : texts) {
        SCOPED_TRACE(text.english);
        elements.insert(text.element);
        for (const char* language : kLanguages) {
            ASSERT_EQ(text.byLanguage.count(language), 1u) << "no " << language;
            const std::string& localized = text.byLanguage.at(language);
            EXPECT_FALSE(localized.empty()) << language;
            EXPECT_NE(localized, text.english) << language << " left in English";
        }
        // The listed languages have all been found by now, so an equal count means that there is
        // no other one, such as a language added to the catalogues but not to kLanguages.
        EXPECT_EQ(text.byLanguage.size(), std::size(kLanguages));
    }
    EXPECT_EQ(elements, translatable) << "an element lost its English or all translations";
}

TEST_F(InstalledTree, MetainfoValidatesAndListsTheTable) {
    const fs::path metainfo = installed(metainfoPath());
    ASSERT_TRUE(fs::is_regular_file(metainfo));
    // Stays unchanged and alive for the whole test, as the matches in `m` point into it instead of
    // holding copies.
    const std::string text = readFile(metainfo);

    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("<id>([^<]*)</id>")));
    EXPECT_EQ(m[1], kAppId);
    ASSERT_TRUE(
        std::regex_search(text, m, std::regex(R"re(<launchable type="desktop-id">([^<]*)<)re")));
    EXPECT_EQ(m[1], kAppId + ".desktop");
    // regex_search stops at the first match, so the first release entry in the file must be the
    // version being built.
    ASSERT_TRUE(std::regex_search(text, m, std::regex(R"re(<release version="([^"]*)")re")));
    EXPECT_EQ(m[1], ZORVIK_VERSION);

    // Software centres match plugged-in hardware by these; same set as the table.
    std::set<std::string> listed;
    // Named, because the iterator keeps a pointer to its regex. The digits must be upper case, as
    // the kernel writes them: "usb:v1A2Bp00C3d*" becomes "1a2b:00c3", the form that is compared.
    // An entry written otherwise does not match and so shows up as absent.
    const std::regex modalias("<modalias>usb:v([0-9A-F]{4})p([0-9A-F]{4})d\\*</modalias>");
    for (std::sregex_iterator it(text.begin(), text.end(), modalias), end; it != end; ++it) {
        std::string id = (*it)[1].str() + ":" + (*it)[2].str();
        for (auto& ch : id) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        listed.insert(id);
    }
    EXPECT_EQ(listed, tableIdentities());

    EXPECT_NE(text.find("<project_license>MIT</project_license>"), std::string::npos);
    EXPECT_NE(text.find(std::string("<url type=\"homepage\">") + ZORVIK_HOMEPAGE + "</url>"),
              std::string::npos);
    // The screenshots are the committed ones, as published under the homepage.
    const std::string published = std::string(ZORVIK_HOMEPAGE) + "/screenshots/";
    std::set<std::string> shown;
    const std::regex image("<image>([^<]*)</image>");
    for (std::sregex_iterator it(text.begin(), text.end(), image), end; it != end; ++it) {
        const std::string url = (*it)[1];
        // Checked before the prefix is cut off; what remains, such as "main.png", is compared with
        // the names of the committed files.
        ASSERT_EQ(url.rfind(published, 0), 0u) << url << " is not under " << published;
        shown.insert(url.substr(published.size()));
    }
    std::set<std::string> committed;
    for (const auto& entry :
         fs::directory_iterator(fs::path(ZORVIK_SOURCE_DIR) / "docs" / "screenshots"))
        if (entry.path().extension() == ".png") committed.insert(entry.path().filename());
    // Without this, a folder without pictures and a metainfo without screenshots would agree.
    EXPECT_FALSE(committed.empty());
    EXPECT_EQ(shown, committed);
    const std::regex defaultShot(R"re(<screenshot type="default">)re");
    // Counts the matches: exactly one screenshot may be the default.
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), defaultShot),
                            std::sregex_iterator()),
              1);

    if (!haveProgram("appstreamcli")) GTEST_SKIP() << "appstreamcli missing (package appstream)";
    CommandResult file =
        run({"appstreamcli", "validate", "--no-net", "--pedantic", metainfo.string()});
    EXPECT_EQ(file.status, 0) << file.output;
    // The tree check also ties the metainfo to the desktop entry and icons.
    CommandResult tree = run({"appstreamcli", "validate-tree", "--no-net", root_->path().string()});
    EXPECT_EQ(tree.status, 0) << tree.output;
}

// A line of roff as the reader sees it: a font macro's arguments joined as it
// joins them (the alternating ones without space), font changes and
// escapes taken out.
std::string roffPlain(const std::string& line) {
    std::string text = line;
    static const std::regex macro(R"(^\.([BIR]{1,2})(?: (.*))?$)");
    std::smatch m;
    if (std::regex_match(line, m, macro)) {
        const bool alternating = m[1].length() == 2;
        // The quoted form comes first, so that "a b" in quotes is one argument and not split at
        // its blank.
        static const std::regex arg(R"re("([^"]*)"|(\S+))re");
        // A named copy, because the iterators below point into it for as long as the loop runs.
        const std::string args = m[2];
        text.clear();
        for (auto it = std::sregex_iterator(args.begin(), args.end(), arg);
             it != std::sregex_iterator(); ++it) {
            if (!text.empty() && !alternating) text += ' ';
            // Asks whether the quoted group took part, not whether it is empty, so that an empty
            // quoted argument counts as empty text.
            text += (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
        }
    }
    // The escapes go after the arguments are split. Turning \(dq into a quotation mark any earlier
    // would make it look like the start of a quoted argument.
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    text = std::regex_replace(text, std::regex(R"(\\\(dq)"), "\"");
    return text;
}

// Each .TP entry's tag, and the synopsis's commands (its lines between
// .br), as text. The synopsis is the second section, whatever its heading.
std::vector<std::string> tagsAndSynopsis(const std::string& page) {
    std::vector<std::string> found;
    std::istringstream lines(page);
    // Set when the line before was .TP, whose tag is the line that follows it.
    bool tag = false;
    int section = 0;
    std::string command;
    for (std::string line; std::getline(lines, line);) {
        const bool heading = line.rfind(".SH", 0) == 0;
        // A .br or the next heading ends a command. This comes before the section is counted up,
        // so the heading after the synopsis still finds section 2 and stores the last command.
        if (section == 2 && (heading || line == ".br") && !command.empty()) {
            found.push_back(command);
            command.clear();
        }
        if (heading) ++section;
        if (tag) found.push_back(roffPlain(line));
        // A command may span several source lines: ".B zorvik-updater" followed by ".B \-\-list"
        // becomes "zorvik-updater --list".
        if (section == 2 && !heading && line != ".br")
            command += (command.empty() ? "" : " ") + roffPlain(line);
        // Last in the loop, so that it affects the next line and not the .TP line itself.
        tag = line.rfind(".TP", 0) == 0;
    }
    return found;
}

// The manual page in each language of the translations: translated, but
// with every tag of the English page as it is (options, exit statuses,
// environment variables, files) and its synopsis; where it is installed
// (the folder names its language for groff's line breaking) it renders
// without a warning from groff, which lintian would report.
TEST_F(InstalledTree, ManPageInEveryLanguageKeepsOptionsAndStatuses) {
    const std::vector<std::string> languages = manLanguages();
    // Fixes the number, since the loop below would pass without a single check on an empty list.
    EXPECT_EQ(languages.size(), 6u);
    const std::vector<std::string> english =
        tagsAndSynopsis(readFile(fs::path(ZORVIK_PACKAGING_DIR) / "zorvik-updater.1"));
    // The reading itself: a command, an option, a status, a variable.
    for (const char* expected : {"zorvik-updater --list [--json] [-v]", "--update mouse|dongle",
                                 "-v, --verbose", "130", "QT_LOGGING_RULES"})
        EXPECT_NE(std::find(english.begin(), english.end(), expected), english.end()) << expected;
    // A page of which little was read could still match its equally shortened translations; the
    // lower limit rules that out.
    ASSERT_GT(english.size(), 25u);

    for (const std::string& lang : languages) {
        SCOPED_TRACE(lang);
        const fs::path path = installed(translatedManPath(lang));
        ASSERT_TRUE(fs::is_regular_file(path));
        const CommandResult unpacked = run({"gzip", "-dc", path.string()});
        ASSERT_EQ(unpacked.status, 0);
        // Compares the lists in order and with repeats, so a tag that was moved, translated,
        // dropped or doubled fails.
        EXPECT_EQ(tagsAndSynopsis(unpacked.output), english);
        // Translated: not the English description, nor its exit statuses'.
        EXPECT_EQ(unpacked.output.find("finds the Zorvik mouse"), std::string::npos);
        EXPECT_EQ(unpacked.output.find("The update failed."), std::string::npos);

        // The locale and width are fixed, so that the line breaking, and with it the warnings
        // about it, does not depend on the terminal. The page is read by its installed path,
        // because its folder tells man the language.
        const CommandResult man =
            run({"env", "LC_ALL=C.UTF-8", "MANWIDTH=80", "MANROFFSEQ=", "man", "--warnings", "-E",
                 "UTF-8", "-l", "-Tutf8", "-Z", path.string()});
        EXPECT_EQ(man.status, 0);
        // man can exit with 0 although groff warned, so the warnings are looked for in the output,
        // where they start with the name of the program that printed them.
        EXPECT_EQ(man.output.find("troff:"), std::string::npos) << man.output;
    }
}

}  // namespace
