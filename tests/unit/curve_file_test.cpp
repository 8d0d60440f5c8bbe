/*
 * Follows curve definitions from text to parsed curves, through edits, and on to disk and back.
 * parseCurveFile yields the lines, the curves that could be built and the problems found, and
 * formatCurveFile must turn the lines back into the same bytes. The editing tests change a
 * CurveFile in memory and compare its formatted text after each step. The disk tests each work in
 * a temporary folder of their own, where they also look for leftover files. One rule runs through
 * them all: a bad line, a refused edit or a failed write must not cost the user existing text.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "curves/curve_file.h"

namespace {

namespace fs = std::filesystem;

// Keeps letters and digits and turns the rest into underscores, as GoogleTest requires, so two
// labels must not differ in punctuation alone.
std::string testName(std::string label)
{
    for (char& ch : label)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return label;
}

const std::string kCircle = "r(t) = 1; name = Circle";
const std::string kRose = "r(t) = cos(3*t); name = Rose";
// Fails at column 8, where the unknown function name "son" starts; the recovery test relies on
// that position.
const std::string kBad = "x(t) = son(t); y(t) = t";

// ---- Whatever the file holds, reading and formatting gives it back byte for byte.

struct RoundTripCase {
    const char* label;
    std::string text;
    // One entry per line. A final line break ends its line and opens no further one, so kCircle +
    // "\n" gives a single Definition.
    std::vector<CurveLineKind> kinds;
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, KeepsEveryByte)
{
    const RoundTripCase& c = GetParam();
    const CurveFileContents contents = parseCurveFile(c.text);
    // This error stays empty even when the text holds bad lines; those are reported through
    // problems instead.
    EXPECT_TRUE(contents.error.empty());
    EXPECT_EQ(formatCurveFile(contents.file), c.text);
    std::vector<CurveLineKind> kinds;
    for (const CurveFileLine& line : contents.file.lines)
        kinds.push_back(line.kind);
    EXPECT_EQ(kinds, c.kinds);
}

using K = CurveLineKind;

// The NUL case passes its length, 14, because a std::string built from the bare literal would stop
// at the NUL and lose "junk". A CR counts as part of a line break only before LF, so the lone CR
// at the end belongs to its line and makes it Bad. The byte order mark is kept in the output
// without spoiling the first definition.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundTrip,
    ::testing::Values(
        RoundTripCase{"empty", "", {}},
        RoundTripCase{"one definition", kCircle + "\n", {K::Definition}},
        RoundTripCase{"comments and blank lines",
                      "# my curves\n\n  # indented comment\n" + kCircle + "\n \t\n" + kRose + "\n",
                      {K::Comment, K::Blank, K::Comment, K::Definition, K::Blank, K::Definition}},
        RoundTripCase{
            "no final line break", kCircle + "\n" + kRose, {K::Definition, K::Definition}},
        RoundTripCase{"CR LF", kCircle + "\r\n# note\r\n", {K::Definition, K::Comment}},
        RoundTripCase{"mixed line breaks",
                      kCircle + "\r\n" + kRose + "\n" + kBad + "\r\n",
                      {K::Definition, K::Definition, K::Bad}},
        RoundTripCase{"byte order mark", "\xEF\xBB\xBF" + kCircle + "\n", {K::Definition}},
        RoundTripCase{
            "bad lines", kBad + "\nnonsense\n" + kCircle + "\n", {K::Bad, K::Bad, K::Definition}},
        RoundTripCase{"a NUL byte", std::string("r(t) = 1\0junk\n", 14), {K::Bad}},
        RoundTripCase{"a lone CR at the end", kCircle + "\r", {K::Bad}},
        RoundTripCase{"only line breaks", "\n\n\r\n", {K::Blank, K::Blank, K::Blank}}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return testName(info.param.label); });

// ---- A file with bad lines: the good ones load, the bad ones are reported and kept.

TEST(CurveFileRecovery, LoadsTheGoodLinesAndReportsTheBadOnesByLine)
{
    const std::string text = "# curves\n" + kCircle + "\n" + kBad + "\n\n" + kRose + "\nr(t) = (\n";
    const CurveFileContents contents = parseCurveFile(text);

    ASSERT_EQ(contents.curves.size(), 2u);
    EXPECT_EQ(contents.curves[0].line, 1u);
    EXPECT_STREQ(contents.curves[0].curve->name, "Circle");
    EXPECT_EQ(*definitionOf(*contents.curves[0].curve), kCircle);
    EXPECT_EQ(contents.curves[1].line, 4u);
    EXPECT_STREQ(contents.curves[1].curve->name, "Rose");

    ASSERT_EQ(contents.problems.size(), 2u);
    EXPECT_EQ(contents.problems[0].text(), "line 3, column 8: unknown function \"son\"");
    EXPECT_EQ(contents.problems[1].line, 6);
    EXPECT_EQ(contents.file.lines[2].kind, CurveLineKind::Bad);
    EXPECT_EQ(contents.file.lines[2].error.message, "unknown function \"son\"");

    EXPECT_EQ(formatCurveFile(contents.file), text);
}

// ---- Equations are read as curves beside typed ones, and keep their text.

TEST(CurveFileEquations, ReadsEquationsBesideTypedCurves)
{
    const std::string folium = "x^3 + y^3 = 3a x y; a = 1; name = Folium";
    const std::string text =
        kCircle + "\n" + folium + "\nx = y^2\ny(x) = x^2\nx^2 + y^2 = t\nx = x\ny = x^2\n";
    const CurveFileContents contents = parseCurveFile(text);

    struct Row {
        std::size_t line;
        bool equation;
    };
    // The index gaps matter: y(x) = x^2 at index 3 loads as a typed graph, not as an implicit
    // curve, and the lines at 4 to 6 yield no curve at all.
    const Row rows[] = {{0, false}, {1, true}, {2, true}, {3, false}};
    // A fatal check, because the loop below indexes contents.curves by the rows.
    ASSERT_EQ(contents.curves.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(contents.file.lines[rows[i].line].text);
        EXPECT_EQ(contents.curves[i].line, rows[i].line);
        EXPECT_EQ(dynamic_cast<const qv_curve_implicit*>(contents.curves[i].curve.get()) != nullptr,
                  rows[i].equation);
        EXPECT_EQ(*definitionOf(*contents.curves[i].curve), contents.file.lines[rows[i].line].text);
    }
    EXPECT_STREQ(contents.curves[1].curve->name, "Folium");
    ASSERT_NE(constantsOf(*contents.curves[1].curve), nullptr);
    EXPECT_EQ(constantsOf(*contents.curves[1].curve)->size(), 1u);

    // An equation of t and an identity are bad lines, reported at their column; y = x^2 is read
    // as y(t), which asks for the graph's own head.
    ASSERT_EQ(contents.problems.size(), 3u);
    EXPECT_EQ(contents.problems[0].line, 5);
    // Column 13 is the t in "x^2 + y^2 = t". For "x = x" the column is 3, the equals sign, as no
    // single symbol is at fault.
    EXPECT_EQ(contents.problems[0].error.column, 13);
    EXPECT_EQ(contents.problems[1].line, 6);
    EXPECT_EQ(contents.problems[1].error.column, 3);
    EXPECT_EQ(contents.problems[2].line, 7);
    EXPECT_NE(contents.problems[2].error.message.find("y(x) = "), std::string::npos);
    EXPECT_EQ(formatCurveFile(contents.file), text);

    // A constant moved keeps an equation an equation.
    const ParsedCurve moved = curveWithConstantOf(*contents.curves[1].curve, "a", 2.5);
    ASSERT_TRUE(moved.curve);
    EXPECT_NE(dynamic_cast<const qv_curve_implicit*>(moved.curve.get()), nullptr);
    // Only the value of a is rewritten; spacing, the implied product 3a x y and the name come
    // through as typed.
    EXPECT_EQ(*definitionOf(*moved.curve), "x^3 + y^3 = 3a x y; a = 2.5; name = Folium");
}

// ---- Adding, replacing and removing definitions.

TEST(CurveFileEditing, AddsReplacesAndRemovesLinesKeepingTheRest)
{
    CurveFileContents contents = parseCurveFile("# mine\r\n" + kBad);
    CurveFile& file = contents.file;

    // A bad definition changes nothing.
    const ParsedCurve refused = addDefinition(file, "r(t) = (");
    EXPECT_FALSE(refused.curve);
    EXPECT_FALSE(refused.error.message.empty());
    EXPECT_EQ(formatCurveFile(file), "# mine\r\n" + kBad);

    // The last line gets a line break, the file's own, before the new one follows it.
    const ParsedCurve added = addDefinition(file, kRose);
    ASSERT_TRUE(added.curve);
    EXPECT_STREQ(added.curve->name, "Rose");
    // The file already uses CR LF, so both the break added after the old last line and the one
    // ending the new line are CR LF.
    EXPECT_EQ(formatCurveFile(file), "# mine\r\n" + kBad + "\r\n" + kRose + "\r\n");

    // Mending the bad line.
    const ParsedCurve mended = replaceDefinition(file, 1, kCircle);
    ASSERT_TRUE(mended.curve);
    EXPECT_EQ(file.lines[1].kind, CurveLineKind::Definition);
    // A mended line must drop its old error along with its Bad kind, or it would still look faulty
    // to a reader of the line.
    EXPECT_TRUE(file.lines[1].error.message.empty());
    EXPECT_EQ(formatCurveFile(file), "# mine\r\n" + kCircle + "\r\n" + kRose + "\r\n");

    // Both refusals leave the text alone: the first for a definition that does not parse, the
    // second for index 9 in a file of three lines.
    EXPECT_FALSE(replaceDefinition(file, 1, kBad).curve);
    EXPECT_FALSE(replaceDefinition(file, 9, kCircle).curve);
    EXPECT_EQ(formatCurveFile(file), "# mine\r\n" + kCircle + "\r\n" + kRose + "\r\n");

    // The line goes together with its break, so no blank line remains. Index 9 is past the end and
    // has no effect.
    removeLine(file, 1);
    removeLine(file, 9);
    EXPECT_EQ(formatCurveFile(file), "# mine\r\n" + kRose + "\r\n");

    CurveFile empty;
    ASSERT_TRUE(addDefinition(empty, kCircle).curve);
    // With no existing break to copy, a new file gets a plain LF.
    EXPECT_EQ(formatCurveFile(empty), kCircle + "\n");
}

// ---- Saving and loading on disk.

class CurveFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and the folder's
        // real name can be read from pattern only after the call.
        std::string pattern = (fs::temp_directory_path() / "vorbel-curve-file-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        path = (folder / "curves.txt").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    // Binary mode keeps line breaks as they are on disk. A file that cannot be opened also reads
    // as an empty string.
    static std::string read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write(const fs::path& p, const std::string& text)
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the caller goes on to use it.
        std::ofstream(p, std::ios::binary) << text;
    }
    // Lists names in whatever order the system gives them, so comparing with a list is reliable
    // only for a single entry.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder;
    // SetUp chooses this name but creates no file, so a test starts with the file missing unless
    // it writes one.
    std::string path;
};

TEST_F(CurveFileOnDisk, SavesAndLoadsTheSameFile)
{
    const std::string text = "# curves\n" + kCircle + "\n" + kBad + "\n";
    CurveFileContents contents = parseCurveFile(text);
    ASSERT_EQ(saveCurveFile(path, contents.file), "");
    EXPECT_EQ(read(path), text);

    const CurveFileContents loaded = loadCurveFile(path);
    EXPECT_TRUE(loaded.error.empty());
    EXPECT_EQ(formatCurveFile(loaded.file), text);
    ASSERT_EQ(loaded.curves.size(), 1u);
    EXPECT_STREQ(loaded.curves[0].curve->name, "Circle");
    ASSERT_EQ(loaded.problems.size(), 1u);
    EXPECT_EQ(loaded.problems[0].line, 3);
    // A lone curves.txt shows that saving left no temporary file beside it.
    EXPECT_EQ(entries(), std::vector<std::string>{"curves.txt"});
}

TEST_F(CurveFileOnDisk, AMissingFileIsEmptyAndAnUnreadableOneIsReported)
{
    const CurveFileContents missing = loadCurveFile(path);
    EXPECT_TRUE(missing.error.empty());
    EXPECT_TRUE(missing.file.lines.empty());

    const CurveFileContents folderRead = loadCurveFile(folder.string());
    // The lines are empty here just as for a missing file, so error alone tells a caller that
    // reading failed.
    EXPECT_FALSE(folderRead.error.empty());
    EXPECT_TRUE(folderRead.file.lines.empty());
}

TEST_F(CurveFileOnDisk, ReplacingKeepsTheFilesPermissions)
{
    write(path, "old\n");
    // Set after the file exists, so the umask cannot alter it. A mode of 0640 also differs from
    // the usual 0644 or 0600 of a newly made file, which would reveal a replacement that lost the
    // old permissions.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(writeFileAtomically(path, "new\n"), "");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(read(path), "new\n");
}

TEST_F(CurveFileOnDisk, WritesThroughASymbolicLinkAndKeepsTheLink)
{
    const fs::path target = folder / "real.txt";
    write(target, "old\n");
    // Renaming a new file onto path would replace the link itself and leave real.txt old. Checking
    // both the link and the target's text rules that out.
    fs::create_symlink(target, path);
    ASSERT_EQ(writeFileAtomically(path, "new\n"), "");
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(read(target), "new\n");
}

// A write that fails at any step leaves the old file as it was and no temporary file behind.
class FailedWrites : public CurveFileOnDisk, public ::testing::WithParamInterface<WriteFault> {};

TEST_P(FailedWrites, LeaveTheOldFileUntouched)
{
    write(path, "old text\n");
    // The new text is longer than the old, so a partial or in-place write would show in the
    // comparison below.
    const std::string error =
        writeFileAtomically(path, "new text, longer than the old\n", GetParam());
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(read(path), "old text\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"curves.txt"});
}

// Each fault stops the write at a different stage, the last one when the new text is complete but
// has not yet taken the old file's place.
INSTANTIATE_TEST_SUITE_P(AtEachStep, FailedWrites,
                         ::testing::Values(WriteFault::Write, WriteFault::Sync, WriteFault::Rename),
                         [](const ::testing::TestParamInfo<WriteFault>& info) {
                             switch (info.param) {
                             case WriteFault::Write:
                                 return std::string("Write");
                             case WriteFault::Sync:
                                 return std::string("Sync");
                             case WriteFault::Rename:
                                 return std::string("Rename");
                             default:
                                 return std::string("None");
                             }
                         });

TEST_F(CurveFileOnDisk, AWriteThatCannotBeginReportsWhy)
{
    // Into a folder that does not exist: no temporary file can be made.
    const std::string nowhere = (folder / "missing" / "curves.txt").string();
    // A returned string that is not empty means failure. The missing parent folder must not be
    // created as a side effect.
    EXPECT_NE(saveCurveFile(nowhere, CurveFile{}), "");
    EXPECT_FALSE(fs::exists(folder / "missing"));

    // Over a folder: refused, the folder and what it holds untouched.
    fs::create_directory(path);
    // The file inside would reveal a save that cleared or replaced the folder to make room.
    write(fs::path(path) / "inside.txt", "kept\n");
    EXPECT_NE(saveCurveFile(path, CurveFile{}), "");
    EXPECT_EQ(read(fs::path(path) / "inside.txt"), "kept\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"curves.txt"});
}

}  // namespace
